/*
 * Takes the EVENT group's events into m_events, and copies the header's event block into
 * m_headerEvents. Each time is stored as a minute and second pair and converted to seconds.
 * Missing labels, descriptions or contexts become empty texts.
 */
#include "c3d/CC3dEvents.h"

namespace tarvek {

void CC3dEvents::Read(const CC3dParameterSection& parameters, const CC3dHeaderBlock& header,
                      std::vector<std::string>& warnings)
{
    m_headerEvents = header.m_events;
    const CC3dParameter* pUsed = parameters.Find("EVENT", "USED");
    if (!pUsed)
        return;
    // GetWhole gives -1 for a character value, a missing value, or a negative or fractional float,
    // so all of these end the read with a warning.
    const std::int64_t nUsed = pUsed->GetWhole(0);
    if (nUsed < 0) {
        warnings.push_back("EVENT:USED is not a number of events; the EVENT group's events are left out");
        return;
    }
    const auto nEvents = static_cast<std::size_t>(nUsed);
    // Minutes and seconds of each event.
    const std::vector<double> times = parameters.GetNumbers("EVENT", "TIMES", 2 * nEvents);
    // Only events with both time words are kept; an odd trailing value is dropped by the integer
    // division.
    const std::size_t nTimed = times.size() / 2;
    if (nTimed < nEvents)
        warnings.push_back("EVENT:TIMES holds the times of " + std::to_string(nTimed) + " of the " +
                           std::to_string(nEvents) + " events; the others are left out");
    const std::vector<std::string> labels = parameters.GetStrings("EVENT", "LABELS", nTimed);
    const std::vector<std::string> descriptions = parameters.GetStrings("EVENT", "DESCRIPTIONS", nTimed);
    const std::vector<std::string> contexts = parameters.GetStrings("EVENT", "CONTEXTS", nTimed);
    const auto entry = [](const std::vector<std::string>& strings, std::size_t i) {
        return i < strings.size() ? strings[i] : std::string();
    };
    for (std::size_t i = 0; i < nTimed; ++i)
        m_events.push_back({entry(labels, i), entry(descriptions, i), entry(contexts, i),
                            60 * times[2 * i] + times[2 * i + 1]});
}

} // namespace tarvek
