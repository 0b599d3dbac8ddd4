/*
 * Paints a label's text on a single line. Line breaks become dashes, and the line is elided in the
 * label's mode to the width left inside the frame, margins and indent. The size hint asks for the
 * width of the whole line but only the height of one line. A tool tip with the full text appears
 * only when the painted text has been cut.
 */
#include "ui/CElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

CElidedLabel::CElidedLabel(QWidget* pParent, Qt::TextElideMode eMode) : QLabel(pParent), m_eMode(eMode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString CElidedLabel::GetLine() const
{
    QString strLine = text();
    // For example "a\nb" becomes "a — b"; elision and IsElided both work on this joined form.
    strLine.replace(u'\n', QStringLiteral(" \u2014 "));
    return strLine;
}

int CElidedLabel::GetTextWidth() const
{
    // A negative indent is counted as zero.
    const int nIndent = indent() < 0 ? 0 : indent();
    return std::max(contentsRect().width() - 2 * margin() - nIndent, 0);
}

QString CElidedLabel::GetShownText() const
{
    return fontMetrics().elidedText(GetLine(), m_eMode, GetTextWidth());
}

bool CElidedLabel::IsElided() const
{
    return GetShownText() != GetLine();
}

QSize CElidedLabel::sizeHint() const
{
    const QMargins frame = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(GetLine()) + 2 * margin() + frame.left() + frame.right(),
                 minimumSizeHint().height());
}

QSize CElidedLabel::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")) + 2 * margin() + frame.left() +
                     frame.right(),
                 fontMetrics().height() + 2 * margin() + frame.top() + frame.bottom());
}

void CElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int nIndent = indent() < 0 ? 0 : indent();
    const QRect rcText = contentsRect().adjusted(margin() + nIndent, margin(), -margin(), -margin());
    style()->drawItemText(&painter, rcText, static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), GetShownText(), foregroundRole());
}

bool CElidedLabel::event(QEvent* pEvent)
{
    // Acts only when no tool tip has been set explicitly; otherwise QLabel shows the one that was
    // set.
    if (pEvent->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (IsElided())
            QToolTip::showText(pHelp->globalPos(), text(), this, rect());
        else
            QToolTip::hideText();
        // The event is taken in both branches, so a tip left over from a narrower width is hidden
        // once the whole line fits.
        return true;
    }
    return QLabel::event(pEvent);
}
