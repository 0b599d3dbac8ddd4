#include "ui/CPathDelegate.h"

#include "ui/ElidePath.h"

#include <QApplication>
#include <QStyle>

CPathDelegate::CPathDelegate(QList<int> pathColumns, QObject* pParent)
    : QStyledItemDelegate(pParent), m_pathColumns(std::move(pathColumns))
{
}

QString CPathDelegate::GetShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    return shown.text;
}

void CPathDelegate::initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(pOption, index);
    if (!m_pathColumns.contains(index.column()) || pOption->rect.width() <= 0)
        return;
    // The margins the style leaves on each side of a cell's text.
    const QStyle* pStyle = pOption->widget ? pOption->widget->style() : QApplication::style();
    const int nMargin = pStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pOption->widget) + 1;
    pOption->text = ElidePath(pOption->text, pOption->fontMetrics, pOption->rect.width() - 2 * nMargin);
}
