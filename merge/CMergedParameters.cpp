/*
 * Builds the parameter section of a merged file from a copy of the trial's groups and parameters.
 * AddChannels and AddEvents read the trial's existing lists through the kept trial section, pad or
 * cut them to the counts given, append the new entries, and write the lists back through
 * SetStrings, SetNumbers and SetScalar. Those replace a parameter at its place or append it at the
 * end. SetFrames and SetPointScale patch values already present, and GetBytes sizes the result so
 * the caller can check it against the section's block limit.
 */
#include "merge/CMergedParameters.h"

#include "engine/CByteStream.h"
#include "engine/LetterCase.h"

#include <algorithm>
#include <cmath>

namespace tarvek {

namespace {

// A dimension is one byte, so a list part holds at most 255 entries and a string at most 255
// characters; group ids stay at or below 127.
constexpr std::size_t kMaxEntries = 255;
constexpr std::size_t kMaxId = 127;

// Part 0 keeps the plain name and part n becomes NAME followed by n+1: LABELS, LABELS2, LABELS3.
std::string ListName(const std::string& strName, std::size_t nPart)
{
    return nPart == 0 ? strName : strName + std::to_string(nPart + 1);
}

// Floats take four bytes through PutFloat. Other types are truncated toward zero and stored low
// byte first, one byte for a byte type and two for kInt16, so higher bits are dropped.
void PutNumber(std::vector<std::uint8_t>& data, double fValue, std::int8_t nType)
{
    if (nType == CC3dParameter::kFloat) {
        std::uint8_t b[4];
        PutFloat(b, static_cast<float>(fValue));
        data.insert(data.end(), b, b + 4);
        return;
    }
    const auto nValue = static_cast<std::int64_t>(std::trunc(fValue));
    data.push_back(static_cast<std::uint8_t>(nValue));
    if (nType == CC3dParameter::kInt16)
        data.push_back(static_cast<std::uint8_t>(nValue >> 8));
}

// Integer types take only whole values within plus or minus 255 or 65535, and callers switch to
// kFloat when this fails: 2.5 fits no integer type, while 300 fits kInt16 but not a byte.
bool Fits(double fValue, std::int8_t nType)
{
    if (nType == CC3dParameter::kFloat)
        return true;
    const double fLimit = nType == CC3dParameter::kInt16 ? 65535 : 255;
    return std::trunc(fValue) == fValue && fValue >= -fLimit && fValue <= fLimit;
}

} // namespace

CMergedParameters::CMergedParameters(const CC3dParameterSection& trial)
    : m_groups(trial.m_groups), m_params(trial.m_params), m_trial(trial)
{
}

// strName must be upper case, since only the group's name is upper-cased for the comparison.
int CMergedParameters::FindOrAddGroup(const std::string& strName, const std::string& strDescription)
{
    int nLast = 0;
    for (const CC3dGroup& group : m_groups) {
        if (Upper(group.m_strName) == strName)
            return group.m_nId;
        nLast = std::max(nLast, group.m_nId);
    }
    // The next free number; below it when the last is taken.
    int nId = nLast + 1;
    // A new group takes the number after the largest id; past 127, the smallest unused number from
    // 1 is taken instead. With ids 1, 2 and 127, nId starts at 128 and the loop settles on 3.
    for (int n = 1; nId > static_cast<int>(kMaxId); ++n)
        if (std::none_of(m_groups.begin(), m_groups.end(), [n](const CC3dGroup& g) { return g.m_nId == n; }))
            nId = n;
    CC3dGroup group;
    group.m_strName = strName;
    group.m_strDescription = strDescription;
    group.m_nId = nId;
    group.m_bLocked = true;
    m_groups.push_back(group);
    return nId;
}

const CC3dParameter* CMergedParameters::Find(int nGroup, const std::string& strName) const
{
    for (const CC3dParameter& param : m_params)
        if (param.m_nGroupId == nGroup && Upper(param.m_strName) == strName)
            return &param;
    return nullptr;
}

std::size_t CMergedParameters::RemoveList(int nGroup, const std::string& strName, CC3dParameter* pTemplate)
{
    // NAME, or NAME followed by a number from 2 on.
    const auto isPart = [&](const CC3dParameter& param) {
        const std::string strUpper = Upper(param.m_strName);
        if (param.m_nGroupId != nGroup || strUpper.compare(0, strName.size(), strName) != 0)
            return false;
        const std::string strNumber = strUpper.substr(strName.size());
        return strNumber.empty() || (strNumber.find_first_not_of("0123456789") == std::string::npos &&
                                     strNumber[0] != '0' && strNumber != "1");
    };
    std::size_t nPlace = m_params.size();
    // The first exact NAME gives the place and is copied whole into pTemplate, so its type,
    // description, lock and the trial's spelling of the name override what the caller set.
    for (std::size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].m_nGroupId == nGroup && Upper(m_params[i].m_strName) == strName) {
            nPlace = i;
            *pTemplate = m_params[i];
            break;
        }
    std::size_t nBefore = 0;
    // Parts before NAME move it down once erased, so they are counted. With A, LABELS2, LABELS, B,
    // LABELS3, NAME sits at 2 with one part before it, and the new list goes at 1 between A and B.
    // Without NAME, the result is the new size, the end.
    for (std::size_t i = 0; i < nPlace && i < m_params.size(); ++i)
        nBefore += isPart(m_params[i]) ? 1 : 0;
    m_params.erase(std::remove_if(m_params.begin(), m_params.end(), isPart), m_params.end());
    return std::min(nPlace - nBefore, m_params.size());
}

void CMergedParameters::SetStrings(int nGroup, const std::string& strName,
                                   const std::vector<std::string>& strings, const std::string& strDescription,
                                   bool bLocked)
{
    CC3dParameter model;
    model.m_strName = strName;
    model.m_strDescription = strDescription;
    model.m_bLocked = bLocked;
    std::size_t nPlace = RemoveList(nGroup, strName, &model);
    std::size_t nWidth = 1;
    // Every string is cut or space-padded to the longest one's length, capped at 255 and at least
    // 1, so the entries form a fixed-width character array.
    for (const std::string& str : strings)
        nWidth = std::max(nWidth, std::min(str.size(), kMaxEntries));
    // Runs at least once, so an empty list still leaves NAME with zero entries; 300 strings become
    // NAME with 255 and NAME2 with 45, inserted in turn at the removed list's place.
    for (std::size_t nPart = 0; nPart * kMaxEntries < std::max<std::size_t>(strings.size(), 1); ++nPart) {
        const std::size_t nFirst = nPart * kMaxEntries;
        const std::size_t nCount = std::min(kMaxEntries, strings.size() - nFirst);
        CC3dParameter param = model;
        param.m_strName = ListName(model.m_strName, nPart);
        param.m_nGroupId = nGroup;
        param.m_nType = CC3dParameter::kChar;
        param.m_dims = {static_cast<std::uint8_t>(nWidth), static_cast<std::uint8_t>(nCount)};
        param.m_data.clear();
        for (std::size_t i = nFirst; i < nFirst + nCount; ++i) {
            std::string str = strings[i].substr(0, nWidth);
            str.resize(nWidth, ' ');
            param.m_data.insert(param.m_data.end(), str.begin(), str.end());
        }
        m_params.insert(m_params.begin() + static_cast<std::ptrdiff_t>(nPlace++), std::move(param));
    }
}

void CMergedParameters::SetNumbers(int nGroup, const std::string& strName, const std::vector<double>& values,
                                   std::size_t nWidth, std::int8_t nType, const std::string& strDescription,
                                   bool bLocked)
{
    CC3dParameter model;
    model.m_strName = strName;
    model.m_strDescription = strDescription;
    model.m_bLocked = bLocked;
    model.m_nType = nType;
    std::size_t nPlace = RemoveList(nGroup, strName, &model);
    // The type is the trial's when the parameter existed; a character type, or any value not
    // fitting the integer type, makes the whole list kFloat.
    if (model.m_nType == CC3dParameter::kChar ||
        !std::all_of(values.begin(), values.end(), [&](double f) { return Fits(f, model.m_nType); }))
        model.m_nType = CC3dParameter::kFloat;
    // values holds nWidth numbers per entry, so TIMES with width 2 gets dimensions {2, count}, and
    // width 1 gives just {count}.
    const std::size_t nEntries = values.size() / nWidth;
    for (std::size_t nPart = 0; nPart * kMaxEntries < std::max<std::size_t>(nEntries, 1); ++nPart) {
        const std::size_t nFirst = nPart * kMaxEntries;
        const std::size_t nCount = std::min(kMaxEntries, nEntries - nFirst);
        CC3dParameter param = model;
        param.m_strName = ListName(model.m_strName, nPart);
        param.m_nGroupId = nGroup;
        param.m_dims.clear();
        if (nWidth > 1)
            param.m_dims.push_back(static_cast<std::uint8_t>(nWidth));
        param.m_dims.push_back(static_cast<std::uint8_t>(nCount));
        param.m_data.clear();
        for (std::size_t i = nFirst * nWidth; i < (nFirst + nCount) * nWidth; ++i)
            PutNumber(param.m_data, values[i], param.m_nType);
        m_params.insert(m_params.begin() + static_cast<std::ptrdiff_t>(nPlace++), std::move(param));
    }
}

void CMergedParameters::SetScalar(int nGroup, const std::string& strName, double fValue, std::int8_t nType,
                                  const std::string& strDescription)
{
    for (CC3dParameter& param : m_params) {
        if (param.m_nGroupId != nGroup || Upper(param.m_strName) != strName)
            continue;
        // An existing parameter keeps its place and its type unless the value does not fit;
        // clearing the dimensions makes it a single value. Otherwise a new locked one is appended.
        if (param.m_nType == CC3dParameter::kChar || !Fits(fValue, param.m_nType))
            param.m_nType = CC3dParameter::kFloat;
        param.m_dims.clear();
        param.m_data.clear();
        PutNumber(param.m_data, fValue, param.m_nType);
        return;
    }
    CC3dParameter param;
    param.m_strName = strName;
    param.m_strDescription = strDescription;
    param.m_nGroupId = nGroup;
    param.m_bLocked = true;
    param.m_nType = nType;
    PutNumber(param.m_data, fValue, nType);
    m_params.push_back(std::move(param));
}

void CMergedParameters::AddChannels(std::size_t nOld, const std::vector<SChannel>& channels, float fScale,
                                    std::optional<float> fRate)
{
    const int nGroup = FindOrAddGroup("ANALOG", "Analog Parameters");
    const bool bUnsigned = !m_trial.GetStrings("ANALOG", "FORMAT", 1).empty() &&
                           Upper(m_trial.GetStrings("ANALOG", "FORMAT", 1).front()) == "UNSIGNED";
    std::vector<std::string> labels = m_trial.GetStrings("ANALOG", "LABELS", nOld);
    std::vector<std::string> descriptions = m_trial.GetStrings("ANALOG", "DESCRIPTIONS", nOld);
    std::vector<std::string> units = m_trial.GetStrings("ANALOG", "UNITS", nOld);
    std::vector<double> scales = m_trial.GetNumbers("ANALOG", "SCALE", nOld);
    std::vector<double> offsets = m_trial.GetNumbers("ANALOG", "OFFSET", nOld, bUnsigned);
    // What a reader takes for the entries a list lacks.
    labels.resize(nOld);
    descriptions.resize(nOld);
    units.resize(nOld);
    // Lists longer than the trial's count are also cut to nOld here.
    scales.resize(nOld, 1.0);
    offsets.resize(nOld, 0.0);
    for (const SChannel& channel : channels) {
        labels.push_back(channel.m_strLabel);
        descriptions.push_back(channel.m_strDescription);
        units.push_back(channel.m_strUnits);
        scales.push_back(fScale);
        offsets.push_back(0.0);
    }
    // USED counts the trial's channels plus the new ones. Parameters absent from the trial are
    // appended in this order, and the types given here apply only to those.
    SetScalar(nGroup, "USED", static_cast<double>(labels.size()), CC3dParameter::kInt16,
              "Number of analog channels used");
    SetStrings(nGroup, "LABELS", labels, "Analog labels", true);
    SetStrings(nGroup, "DESCRIPTIONS", descriptions, "Analog descriptions", true);
    SetStrings(nGroup, "UNITS", units, "Analog units", false);
    SetNumbers(nGroup, "SCALE", scales, 1, CC3dParameter::kFloat, "Analog scale factors", true);
    SetNumbers(nGroup, "OFFSET", offsets, 1, CC3dParameter::kInt16, "Analog Offsets", true);
    // Set only when the caller passes a rate, which CMerger does when the trial had no analog
    // channels.
    if (fRate)
        SetScalar(nGroup, "RATE", *fRate, CC3dParameter::kFloat, "Analog Base Sampling Rate");
}

void CMergedParameters::AddEvents(std::size_t nOld, const std::vector<SEvent>& events)
{
    if (events.empty())
        return;
    const int nGroup = FindOrAddGroup("EVENT", "Event Parameters");
    // ICON_IDS and GENERIC_FLAGS are written back only when the trial had them or had no events.
    const bool bHadIcons = m_trial.Find("EVENT", "ICON_IDS") != nullptr || nOld == 0;
    const bool bHadFlags = m_trial.Find("EVENT", "GENERIC_FLAGS") != nullptr || nOld == 0;
    std::vector<std::string> labels = m_trial.GetStrings("EVENT", "LABELS", nOld);
    std::vector<std::string> descriptions = m_trial.GetStrings("EVENT", "DESCRIPTIONS", nOld);
    std::vector<std::string> contexts = m_trial.GetStrings("EVENT", "CONTEXTS", nOld);
    std::vector<double> times = m_trial.GetNumbers("EVENT", "TIMES", 2 * nOld);
    std::vector<double> icons = m_trial.GetNumbers("EVENT", "ICON_IDS", nOld);
    std::vector<double> flags = m_trial.GetNumbers("EVENT", "GENERIC_FLAGS", nOld);
    labels.resize(nOld);
    descriptions.resize(nOld);
    contexts.resize(nOld);
    times.resize(2 * nOld, 0.0);
    icons.resize(nOld, 0.0);
    flags.resize(nOld, 0.0);
    for (const SEvent& event : events) {
        labels.push_back(event.m_strLabel);
        descriptions.push_back(event.m_strDescription);
        contexts.push_back("General");
        // Stored as whole minutes plus remaining seconds: 125.5 s gives 2 and 5.5.
        const double fMinutes = std::floor(event.m_fTime / 60);
        times.push_back(fMinutes);
        times.push_back(event.m_fTime - 60 * fMinutes);
        icons.push_back(0);
        flags.push_back(0);
    }
    SetScalar(nGroup, "USED", static_cast<double>(labels.size()), CC3dParameter::kInt16, "Number of events");
    SetStrings(nGroup, "CONTEXTS", contexts, "Event contexts", true);
    SetStrings(nGroup, "LABELS", labels, "Event labels", true);
    SetStrings(nGroup, "DESCRIPTIONS", descriptions, "Event descriptions", true);
    SetNumbers(nGroup, "TIMES", times, 2, CC3dParameter::kFloat, "Event times: minutes, seconds", true);
    if (bHadIcons)
        SetNumbers(nGroup, "ICON_IDS", icons, 1, CC3dParameter::kInt16, "Event icons", true);
    if (bHadFlags)
        SetNumbers(nGroup, "GENERIC_FLAGS", flags, 1, CC3dParameter::kInt16, "Event flags", true);
}

void CMergedParameters::SetPointScale(float fScale)
{
    // Only a float POINT:SCALE with at least four bytes is changed, its first value overwritten; a
    // trial without one gains none.
    for (const CC3dGroup& group : m_groups)
        if (Upper(group.m_strName) == "POINT")
            for (CC3dParameter& param : m_params)
                if (param.m_nGroupId == group.m_nId && Upper(param.m_strName) == "SCALE" &&
                    param.m_nType == CC3dParameter::kFloat && param.m_data.size() >= 4)
                    PutFloat(param.m_data.data(), fScale);
}

void CMergedParameters::SetFrames(std::uint64_t nFirst, std::uint64_t nFrames)
{
    // nFrames must be at least 1 or nLast wraps; CMerger calls this only for a trial that holds
    // frames.
    const std::uint64_t nLast = nFirst + nFrames - 1;
    for (const CC3dGroup& group : m_groups) {
        const std::string strGroup = Upper(group.m_strName);
        for (CC3dParameter& param : m_params) {
            if (param.m_nGroupId != group.m_nId || param.m_nType == CC3dParameter::kChar ||
                param.m_data.empty())
                continue;
            const std::string strName = Upper(param.m_strName);
            if (strGroup == "TRIAL" && strName == "ACTUAL_END_FIELD") {
                // Two 16-bit words, the low one first.
                if (param.m_nType == CC3dParameter::kByte)
                    param.m_nType = CC3dParameter::kInt16;
                param.m_data.clear();
                // Split into the low 16 bits and the bits above, so 70000 is written as 4464 and
                // 1; a byte type is widened first so each word gets two bytes.
                PutNumber(param.m_data, static_cast<double>(nLast & 0xFFFF), param.m_nType);
                PutNumber(param.m_data, static_cast<double>(nLast >> 16), param.m_nType);
                param.m_dims = {2};
            } else if (strGroup == "POINT" && strName == "FRAMES") {
                param.m_dims.clear();
                param.m_data.clear();
                if (!Fits(static_cast<double>(nFrames), param.m_nType))
                    param.m_nType = CC3dParameter::kFloat;
                PutNumber(param.m_data, static_cast<double>(nFrames), param.m_nType);
            }
        }
    }
}

std::size_t CMergedParameters::GetBytes() const
{
    // Four header bytes and one ending byte. Each group adds 5 plus its name and up to 255
    // description characters, and each parameter adds 7 plus name, one byte per dimension, data
    // and description. For example, EVENT with "Event Parameters" adds 5 + 5 + 16 = 26.
    std::size_t nBytes = 4 + 1;
    for (const CC3dGroup& group : m_groups)
        nBytes += 5 + group.m_strName.size() + std::min<std::size_t>(group.m_strDescription.size(), 255);
    for (const CC3dParameter& param : m_params)
        nBytes += 7 + param.m_strName.size() + param.m_dims.size() + param.m_data.size() +
                  std::min<std::size_t>(param.m_strDescription.size(), 255);
    return nBytes;
}

} // namespace tarvek
