#pragma once

// Whether the process belongs to the stand-alone PDF edition: true exactly when the product
// configuration beside the executable answers "Support/JUXPDFStandalone" with "true" in any
// letter case. False (the full suite), with no configuration read, when the executable's path
// cannot be obtained or holds no separator.
bool detectPdfStandaloneEdition();

// detectPdfStandaloneEdition computed at most once per process: later calls give the stored
// answer. When the detection ends with an exception, nothing is stored and the next call
// detects anew.
bool isPdfStandaloneEdition();
