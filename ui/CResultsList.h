#pragma once

#include <QTreeView>

class CResultsModel;
class QMenu;

// The results list: source and target share the width and elide in the middle, the result
// column fits the longest result. New rows stay in sight unless the user has scrolled away
// from the end. The context menu acts on the row and the path under the pointer.
class CResultsList : public QTreeView {
    Q_OBJECT

public:
    explicit CResultsList(CResultsModel* pModel, QWidget* pParent = nullptr);

    CResultsModel* Model() const { return m_pModel; }

    // The path of the current cell: the target in the target column when there is one,
    // otherwise the source.
    QString CurrentPath() const;

signals:
    void ConvertAgainRequested(const QString& strSource);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void SizeResultColumn();
    void OnOpenContainingFolder();
    void OnConvertAgain();
    void OnCopyPath();

    CResultsModel* m_pModel;
    QMenu* m_pMenu;
    bool m_bFollow = true;
};
