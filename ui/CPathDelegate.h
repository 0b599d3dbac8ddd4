#pragma once

#include <QStyledItemDelegate>

// Draws the paths of a list so that each keeps its file name when its column is too
// narrow (ElidePath); columns not listed are drawn as usual.
class CPathDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CPathDelegate(QList<int> pathColumns, QObject* pParent = nullptr);

    // What is drawn of the cell's path at its present width.
    QString GetShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;

private:
    QList<int> m_pathColumns;
};
