#include "install/pdfedition.h"

#include "install/kproductconfig.h"
#include "platform/calls.h"
#include "platform/paths.h"

#include <string>

namespace {

// The edition cache: set once the detection has started, and its answer.
bool s_editionDone = false;
bool s_pdfEdition = false;

// Clears the done flag again unless the detection got as far as storing its answer.
class EditionDetection
{
public:
    EditionDetection() { s_editionDone = true; }
    ~EditionDetection()
    {
        if (!m_stored)
            s_editionDone = false;
    }
    EditionDetection(const EditionDetection &) = delete;
    EditionDetection &operator=(const EditionDetection &) = delete;

    void store(bool answer)
    {
        s_pdfEdition = answer;
        m_stored = true;
    }

private:
    bool m_stored = false;
};

} // namespace

bool detectPdfStandaloneEdition()
{
    // A path cut by the buffer would name one of its parents: it counts as unobtainable.
    const std::u16string path = platform::calls().wholeExecutablePath(platform::kMaxPath);
    const std::size_t separator = path.rfind(platform::kPathSeparator);
    // Without a directory there is no configuration beside the executable: the full suite.
    if (separator == std::u16string::npos)
        return false;
    KProductConfig config(path.substr(0, separator + 1));
    return config.isTrue(u"Support/JUXPDFStandalone");
}

bool isPdfStandaloneEdition()
{
    if (s_editionDone)
        return s_pdfEdition;
    EditionDetection detection;
    detection.store(detectPdfStandaloneEdition());
    return s_pdfEdition;
}
