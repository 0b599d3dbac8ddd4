#pragma once

#include "csv/CCsvWriter.h"
#include "engine/CCod.h"
#include "engine/CProgressSink.h"

namespace tarvek {

// Writes the CSV files of a recording that cod has opened with calibrated values: every
// instant its calibrated conversion holds, each value m x counts + b as that layout
// computes it, the channels' labels and units as it names them, and the event markers.
// Raises CFileException for a failure to read the recording, CCsvFileError for one to
// write, and CConversionCancelled when pProgress abandons the export.
void WriteRecordingCsv(CCod& cod, CCsvWriter& writer, CProgressSink* pProgress);

} // namespace tarvek
