/*
 * Supplies a meta type's id and ties the type's registration to this copy's meta-object, through
 * two entries looked up in the meta-type library. id() loads the library on first use, remembers
 * the id and then tries to claim the registration; release() gives a claim back and otherwise does
 * nothing.
 */
#include "metatype/kmodulemetatype.h"

#include "platform/calls.h"
#include "platform/dynamiclibrary.h"

#include <string>

namespace {

struct MetaTypeLibrary
{
    MetaTypeIdEntry id = nullptr;
    MetaTypeHandOverEntry handOver = nullptr;
};

// Loads the meta-type library from this module's folder for the rest of the process.
MetaTypeLibrary loadMetaTypeLibrary()
{
    platform::Calls &calls = platform::calls();
    const std::u16string directory = calls.ownLibraryDirectory();
    const std::u16string path = directory + u"/" + kMetaTypeLibraryName + platform::kLibrarySuffix;
    const platform::LibraryHandle library =
        directory.empty() ? nullptr : calls.loadPermanentLibrary(path);
    MetaTypeLibrary entries;
    if (library) {
        entries.id =
            reinterpret_cast<MetaTypeIdEntry>(calls.libraryEntry(library, kMetaTypeIdEntryName));
        entries.handOver = reinterpret_cast<MetaTypeHandOverEntry>(
            calls.libraryEntry(library, kMetaTypeHandOverEntryName));
    }
    // Both entries or neither: callers test only id and may then call handOver without a check of
    // its own.
    if (!entries.id || !entries.handOver) {
        calls.writeDebugOutput(u"meta-type library not loaded, the module's types "
                               u"are not registered: " +
                               path);
        return {};
    }
    return entries;
}

// Loaded once per load of the module; the library itself stays.
const MetaTypeLibrary &metaTypeLibrary()
{
    // A failed load is kept as well, so it is neither repeated nor reported again.
    static const MetaTypeLibrary library = loadMetaTypeLibrary();
    return library;
}

} // namespace

int KModuleMetaType::id()
{
    const MetaTypeLibrary &library = metaTypeLibrary();
    if (!library.id)
        return QMetaType::UnknownType;
    int id = m_id.load();
    // UnknownType doubles as "not asked yet", so a refused registration is asked for again at the
    // next call.
    if (id == QMetaType::UnknownType) {
        id = library.id(int(m_kind));
        m_id.store(id);
    }
    // Tried at each call until it succeeds: handOver returns false while another copy holds the
    // registration, and a later call can claim it once that copy has released it.
    if (id != QMetaType::UnknownType && m_metaObject && !m_holdsMetaObject.load() &&
        library.handOver(int(m_kind), nullptr, m_metaObject))
        m_holdsMetaObject.store(true);
    return id;
}

void KModuleMetaType::release()
{
    // The exchange lets one caller at most hand the claim back. A flag that was set also proves
    // that the library was loaded, so handOver is not null below.
    if (!m_holdsMetaObject.exchange(false))
        return;
    metaTypeLibrary().handOver(int(m_kind), m_metaObject, nullptr);
}
