#pragma once

#include "c3d/CC3dReader.h"
#include "engine/CByteStream.h"
#include "engine/CCod.h"
#include "engine/CFileSystem.h"
#include "engine/CMessageSink.h"
#include "engine/CProgressSink.h"
#include "merge/CAlignmentRule.h"
#include "merge/CMergePlan.h"
#include "merge/CMergedParameters.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace tarvek {

// The trial could not be read while its frames were merged.
class CTrialReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts a recording into a motion-capture trial: a new C3D file with everything the trial
// holds (points, analog channels, groups, parameters, events) and the recording's channels
// added, at the trial's analog rate and aligned in time, as Intel floats so that nothing
// is rounded to fit integers. Open reads both inputs and works out the plan; Write streams
// the trial's frames and the recording's values into a temporary file beside the target
// and puts it in place once complete.
class CMerger {
public:
    enum class EFailure { None, Recording, Merge };

    CMerger(CMessageSink& sink, CFileSystem& fileSystem);
    ~CMerger();
    CMerger(const CMerger&) = delete;
    CMerger& operator=(const CMerger&) = delete;

    // False when the two cannot be merged; the messages said why, GetFailure says whether
    // the recording could not be read or the merge cannot be done.
    bool Open(const std::string& strTrial, const std::string& strRecording, const CAlignmentRule& rule);
    // False when the target cannot be created. Failures of the file layer raise
    // CFileException, a trial that cannot be read further CTrialReadError, and a progress
    // sink that abandons the merge CConversionCancelled; none leaves a file behind.
    bool Write(const std::string& strTarget);

    const CMergePlan& GetPlan() const { return m_plan; }
    EFailure GetFailure() const { return m_eFailure; }
    // Told of every chunk of frames written; may abandon the merge.
    CProgressSink* m_pProgress = nullptr;

private:
    bool Fail(const std::string& strMessage);
    bool ReadTrial(const std::string& strTrial);
    bool ChooseRates();
    bool Align(const CAlignmentRule& rule);
    bool FindRecordingEdge(const CAlignmentRule::SEdge& edge);
    bool FindTrialEdge(const CAlignmentRule::SEdge& edge);
    void Cover();
    bool BuildParameters();
    void BuildHeader();
    void WriteFrames(COutStream& target);

    CMessageSink& m_sink;
    CFileSystem& m_fileSystem;
    std::string m_strTrial;
    std::string m_strRecording;
    std::unique_ptr<CFile> m_pTrialFile;
    std::unique_ptr<CC3dReader> m_pReader;
    std::unique_ptr<CCod> m_pCod;
    CMergePlan m_plan;
    std::unique_ptr<CMergedParameters> m_pParameters;
    CC3dHeaderBlock m_header;
    EFailure m_eFailure = EFailure::None;
};

} // namespace tarvek
