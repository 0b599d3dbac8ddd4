/*
 * Describes, without writing anything, how a recording would merge into a trial. PrintMergeInfo
 * checks that the source exists, lets a CMerger open the pair under the alignment rule, and on
 * success hands the merger's plan to PrintPlan. Each outcome is printed to pOut either as one
 * single-line JSON object or as text. Failures go through a local lambda that prints the result
 * text and returns false.
 */
#include "cli/MergeInfo.h"

#include "cli/CJson.h"
#include "engine/CConversionJob.h"
#include "merge/CMergeJob.h"
#include "merge/CMerger.h"

namespace tarvek {

namespace {

// Prints one plan as a JSON object or as indented text. Durations are instant counts divided by
// the trial's analog rate, so 6000 instants at 1000 per second give 6 s.
void PrintPlan(const CMergePlan& plan, const std::string& strTrial, const std::string& strSource, bool bJson,
               CCliHost& host, std::FILE* pOut)
{
    // The covered span is end minus first, in trial instants, turned into seconds: first 500 and
    // end 2500 at 1000 per second give 2 s.
    const double fCovered =
        static_cast<double>(plan.m_nCoveredEnd - plan.m_nCoveredFirst) / plan.m_fTrialRate;
    const double fTrial = static_cast<double>(plan.m_nTrialInstants) / plan.m_fTrialRate;
    if (bJson) {
        CJsonObject object;
        object.Add("source", strSource).Add("trial", strTrial).Add("result", "Read");
        // resampled goes through AddRaw so that it is a JSON boolean rather than a quoted string;
        // it is true whenever the two rates differ.
        object.Add("alignment", plan.Describe())
            .Add("offset", plan.m_fOffset)
            .Add("shift", static_cast<long long>(plan.m_nShift))
            .Add("recording_rate", plan.m_fRecordingRate)
            .Add("analog_rate", plan.m_fTrialRate)
            .AddRaw("resampled", plan.m_bEqualRates ? "false" : "true")
            .Add("samples_per_frame", static_cast<long long>(plan.m_nSamplesPerFrame));
        // The edge is optional. Without one, that side's channel, level and edge keys are left out
        // rather than written empty.
        if (plan.m_fRecordingEdge)
            object.Add("sync_channel", plan.m_strRecordingChannel)
                .Add("sync_level", plan.m_fRecordingLevel)
                .Add("sync_edge", *plan.m_fRecordingEdge);
        if (plan.m_fTrialEdge)
            object.Add("trial_sync_channel", plan.m_strTrialChannel)
                .Add("trial_sync_level", plan.m_fTrialLevel)
                .Add("trial_sync_edge", *plan.m_fTrialEdge);
        object.Add("trial_seconds", fTrial)
            .Add("covered_seconds", fCovered)
            .Add("messages", host.m_messages)
            .Add("warnings", host.m_warnings);
        std::fprintf(pOut, "%s\n", object.ToString().c_str());
        return;
    }
    // The text form gives the source, then aligned fields. The rate line notes when the analog
    // rate was chosen for the recording.
    std::fprintf(pOut, "%s\n", strSource.c_str());
    std::fprintf(pOut, "  into:              %s\n", strTrial.c_str());
    std::fprintf(pOut, "  alignment:         %s\n", plan.Describe().c_str());
    std::fprintf(pOut, "  analog rate:       %s per second, %zu samples per frame%s\n",
                 JsonNumber(plan.m_fTrialRate).c_str(), plan.m_nSamplesPerFrame,
                 plan.m_bNewAnalogRate ? " (chosen for the recording)" : "");
    std::fprintf(pOut, "  covered:           %s s of the trial's %s s\n", JsonNumber(fCovered).c_str(),
                 JsonNumber(fTrial).c_str());
}

} // namespace

bool PrintMergeInfo(CCliHost& host, const std::string& strTrial, const std::string& strSource,
                    const CAlignmentRule& rule, bool bJson, std::FILE* pOut)
{
    // Every failure ends here. The JSON form carries the result text and the messages and warnings
    // the host has gathered so far; the text form prints one line of result and source. It returns
    // false so that callers can return it directly.
    const auto fail = [&](const char* pszResult) {
        if (bJson) {
            CJsonObject object;
            object.Add("source", strSource)
                .Add("trial", strTrial)
                .Add("result", pszResult)
                .Add("messages", host.m_messages)
                .Add("warnings", host.m_warnings);
            std::fprintf(pOut, "%s\n", object.ToString().c_str());
        } else {
            std::fprintf(pOut, "%s: %s\n", pszResult, strSource.c_str());
        }
        return false;
    };
    CFileSystem& fileSystem = GetDiskFileSystem();
    // A missing source is reported before any merger is built, as not found rather than could not
    // open.
    if (!fileSystem.Exists(strSource)) {
        host.ShowMessage("The selected file could not be found", EMessageIcon::Warning);
        return fail(kResultNotFound);
    }
    CMerger merger(host, fileSystem);
    try {
        // Open's failure is split by kind: a recording failure gives could-not-open, and any other
        // kind gives could-not-merge.
        if (!merger.Open(strTrial, strSource, rule))
            return fail(merger.GetFailure() == CMerger::EFailure::Recording ? kResultCouldNotOpen
                                                                            : kResultCouldNotMerge);
    } catch (const CFileException& error) {
        // A CFileException thrown while reading also counts as could-not-open, and the system's
        // reason is shown.
        host.ShowMessage("Could not read file " + strSource + ": " + error.m_strReason,
                         EMessageIcon::Warning);
        return fail(kResultCouldNotOpen);
    }
    // Reached only once Open has succeeded, so the plan is complete.
    PrintPlan(merger.GetPlan(), strTrial, strSource, bJson, host, pOut);
    return true;
}

} // namespace tarvek
