/*
 * Builds the text the pane shows for one row at the pointer. MakeReadout turns the window's
 * seconds into sample positions of the row's first series and picks one trace per series through
 * ChooseTrace. It then reads either the single nearest sample, when every chosen trace keeps
 * samples one by one, or the range of samples under the pointer's pixel column. FormatTime and
 * FormatValue turn that time and those ranges into translated text.
 */
#include "ui/pane/ChannelReadout.h"

#include "plot/TracePlan.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

using tarvek::SMinMax;

namespace {

QString Tr(const char* pszText)
{
    return QCoreApplication::translate("ChannelReadout", pszText);
}

// Decimals enough to tell steps of fStep seconds apart.
QString FormatTime(double fTime, double fStep)
{
    // The 1e-9 stops an exact power of ten from gaining a decimal through rounding error: a step
    // of 0.001 gives 3 decimals, 0.004 also gives 3, and a step of 2 s clamps to 0.
    const int nDecimals = std::clamp(static_cast<int>(std::ceil(-std::log10(fStep) - 1e-9)), 0, 9);
    return QString::number(fTime, 'f', nDecimals);
}

QString FormatValue(const SMinMax& range)
{
    if (range.IsEmpty())
        return QString();
    // A one-sample range prints as a single number; a wider one prints as "min to max", each to 6
    // significant digits.
    if (range.m_fMin == range.m_fMax)
        return QString::number(range.m_fMin, 'g', 6);
    return Tr("%1 to %2").arg(QString::number(range.m_fMin, 'g', 6), QString::number(range.m_fMax, 'g', 6));
}

} // namespace

SReadout MakeReadout(const tarvek::CChannelPlot& plot, const tarvek::CPlotStretch* pStretch,
                     std::size_t nStrip, double fTime, double fFirst, double fLast, int nColumns)
{
    // The first series of the row sets the rate and the sample count used for all of its series.
    const std::vector<std::size_t> series = plot.GetStripSeries(nStrip);
    const double fRate = plot.GetRate(series[0]);
    // Seconds become sample positions counted from m_fStart: with m_fStart 2 s, a rate of 100 and
    // fFirst 3 s, fFrom is 100.
    const double fFrom = (fFirst - plot.m_fStart) * fRate, fTo = (fLast - plot.m_fStart) * fRate;
    const double fAt = (fTime - plot.m_fStart) * fRate;
    const std::uint64_t nCount = plot.GetPyramid(series[0]).GetCount();
    SReadout readout;
    // An empty series yields the default readout, with empty text and m_bSample false.
    if (nCount == 0)
        return readout;
    std::vector<tarvek::STrace> traces;
    for (const std::size_t s : series)
        traces.push_back(tarvek::ChooseTrace(plot, pStretch, s, fFrom, fTo, nColumns));
    readout.m_bSample = std::all_of(traces.begin(), traces.end(),
                                    [](const auto& trace) { return trace.m_pPyramid->GetBucket() == 1; });

    // A sample, or the samples of the pointer's column, in the series' own numbers.
    double fBegin, fEnd;
    if (readout.m_bSample) {
        // The nearest sample, clamped into [0, nCount - 1]; the readout's time is that sample's
        // time, so at a rate of 100 a pointer at 0.123 s reads sample 12 at 0.12 s.
        fBegin = std::clamp(std::round(fAt), 0.0, static_cast<double>(nCount - 1));
        fEnd = fBegin + 1;
        readout.m_fTime = plot.m_fStart + fBegin / fRate;
    } else {
        const double fPerColumn = (fTo - fFrom) / nColumns;
        // Example: fFrom 0, fTo 1000 and 100 columns give 10 samples per column, so fAt 237 falls
        // in column 23 and reads samples [230, 240). The max below keeps at least one sample when
        // a column is narrower than a sample.
        const double fColumn = std::floor((fAt - fFrom) / fPerColumn);
        fBegin = std::ceil(fFrom + fColumn * fPerColumn);
        fEnd = std::max(std::ceil(fFrom + (fColumn + 1) * fPerColumn), fBegin + 1);
        readout.m_fTime = fTime;
    }
    std::vector<SMinMax> ranges;
    for (const tarvek::STrace& trace : traces) {
        const double fOrigin = trace.m_fOrigin;
        // The span is shifted by the trace's m_fOrigin and clamped at zero; a span wholly before
        // the origin gives an empty range.
        const auto nBegin = static_cast<std::uint64_t>(std::max(fBegin - fOrigin, 0.0));
        const auto nEnd = static_cast<std::uint64_t>(std::max(fEnd - fOrigin, 0.0));
        ranges.push_back(nBegin < nEnd ? trace.m_pPyramid->GetRange(nBegin, nEnd) : SMinMax());
        // Values are filled only in sample mode; the minimum of a one-sample range is the sample
        // itself.
        readout.m_values.push_back(readout.m_bSample && !ranges.back().IsEmpty()
                                       ? ranges.back().m_fMin
                                       : std::numeric_limits<double>::quiet_NaN());
    }

    const bool bPoint = plot.IsPointSeries(series[0]);
    QString strLabel, strUnits;
    if (bPoint) {
        // Point rows follow the channel rows, so subtracting the channel count indexes m_points.
        strLabel = QString::fromStdString(plot.m_points[nStrip - plot.m_channels.size()].m_strLabel);
        strUnits = QString::fromStdString(plot.m_strPointUnits);
    } else {
        strLabel = QString::fromStdString(plot.m_channels[nStrip].m_strLabel);
        strUnits = QString::fromStdString(plot.m_channels[nStrip].m_strUnits);
    }
    QString strValue;
    if (std::all_of(ranges.begin(), ranges.end(), [](const SMinMax& range) { return range.IsEmpty(); })) {
        strValue = bPoint ? Tr("invalid") : Tr("no value");
    } else {
        QStringList values;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const QString strOne = ranges[i].IsEmpty() ? Tr("none") : FormatValue(ranges[i]);
            // Point series are labelled X, Y and Z by their index: i = 0 gives 'X' and i = 2 gives
            // 'Z'.
            values.append(bPoint ? QStringLiteral("%1 %2").arg(QChar(u'X' + static_cast<char16_t>(i)), strOne)
                                 : strOne);
        }
        strValue = values.join(QStringLiteral(", "));
        if (!strUnits.isEmpty())
            strValue += u' ' + strUnits;
    }
    // The time's precision follows what one step of the view spans: the seconds of one sample, or
    // the seconds of one pixel column.
    const double fStep = readout.m_bSample ? 1 / fRate : (fLast - fFirst) / nColumns;
    readout.m_strText = Tr("%1 s  %2: %3").arg(FormatTime(readout.m_fTime, fStep), strLabel, strValue);
    return readout;
}
