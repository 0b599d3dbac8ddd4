#pragma once

#include "c3d/CC3dReader.h"
#include "csv/CCsvWriter.h"
#include "engine/CProgressSink.h"

namespace tarvek {

// Writes the CSV files of a C3D file that reader has opened: each analog value as a C3D
// reader computes it, (stored - OFFSET) x SCALE x GEN_SCALE, the points in POINT:UNITS,
// and the events, on the time base of the first frame the file holds. Raises
// CFileException for a failure to read the file, CCsvFileError for one to write, and
// CConversionCancelled when pProgress abandons the export.
void WriteC3dCsv(CC3dReader& reader, CCsvWriter& writer, CProgressSink* pProgress);

} // namespace tarvek
