/*
 * Shortens a path to a pixel width, keeping the file name whole. The folder prefix is cut back to
 * the longest length that still fits, found by binary search.
 */
#include "ui/ElidePath.h"

#include <QFontMetrics>

#include <algorithm>

QString ElidePath(const QString& strPath, const QFontMetrics& metrics, int nWidth)
{
    if (metrics.horizontalAdvance(strPath) <= nWidth)
        return strPath;
    const qsizetype nSeparator = std::max(strPath.lastIndexOf(u'/'), strPath.lastIndexOf(u'\\'));
    const QString strEllipsis(QChar(0x2026));
    const QString strTail = strEllipsis + strPath.mid(nSeparator);
    // With no separator, or when even the ellipsis and file name overflow, only the file name is
    // elided in its middle. With no separator, mid(0) is the whole path.
    if (nSeparator < 0 || metrics.horizontalAdvance(strTail) > nWidth)
        return metrics.elidedText(strPath.mid(nSeparator + 1), Qt::ElideMiddle, nWidth);
    // The longest beginning of the folders that leaves room for the rest.
    qsizetype nFits = 0, nTooLong = nSeparator + 1;
    // nFits always fits, since zero folder characters leaves the tail, which fit. The loop narrows
    // until nTooLong is one past it.
    while (nTooLong - nFits > 1) {
        const qsizetype nTry = (nFits + nTooLong) / 2;
        if (metrics.horizontalAdvance(strPath.left(nTry) + strTail) <= nWidth)
            nFits = nTry;
        else
            nTooLong = nTry;
    }
    return strPath.left(nFits) + strTail;
}
