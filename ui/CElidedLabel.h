#pragma once

#include <QLabel>

// A label of one line, whatever its text: a text too long for its width loses its end (or
// its middle) to "…", and its whole text shows in its tool tip. Line breaks of the text
// show as dashes. Its height never changes with the text, so that a long text moves
// nothing around it.
class CElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit CElidedLabel(QWidget* pParent = nullptr, Qt::TextElideMode eMode = Qt::ElideRight);

    // The text as it is painted at the present width.
    QString GetShownText() const;
    bool IsElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    QString GetLine() const;
    int GetTextWidth() const;

    Qt::TextElideMode m_eMode;
};
