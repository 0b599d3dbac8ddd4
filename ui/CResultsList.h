#pragma once

#include <QTreeView>

#include <array>

class CResultsModel;
class QMenu;

// The results list. Its three columns share the width, each by its share (the user moves
// width between two neighbours by dragging the line between them), and a path too long
// for its column loses the middle of its folders, never its file name. New rows stay in
// sight while the user is at the end of the list; scrolling away or choosing an older row
// stops that, scrolling back to the end starts it again. The row menu (right click,
// Shift+F10, the Menu key) acts on the selected rows.
class CResultsList : public QTreeView {
    Q_OBJECT

public:
    using CShares = std::array<double, 3>;

    explicit CResultsList(CResultsModel* pModel, QWidget* pParent = nullptr);

    CResultsModel* Model() const { return m_pModel; }

    // The path of the current cell: the target in the target column when there is one,
    // otherwise the source.
    QString CurrentPath() const;
    // The selected rows in order; the current row when none is selected.
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows);

    // Each column's part of the width, together 1.
    const CShares& ColumnShares() const { return m_shares; }
    // Shares as given by ColumnShares; anything else is ignored.
    void SetColumnShares(const CShares& shares);
    // The shares with which the Result column, at a list nWidth pixels wide, fits the
    // longest result; source and target share the rest.
    void ShareWidthAsAt(int nWidth);

    // Whether a new row will be scrolled into sight.
    bool IsFollowing() const { return m_bFollow; }

signals:
    void ConvertAgainRequested(const QStringList& sources);
    void OpenFolderRequested(const QString& strFolder);
    void DetailsRequested(int nRow);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void CreateCommands();
    int ResultWidth() const;
    void FitColumns();
    void OnSectionResized(int nSection, int nOldSize, int nNewSize);
    void OnScrolled();
    void ShowRowMenu(const QPoint& ptGlobal);
    QString PathOf(int nRow, int nColumn) const;
    void OnOpenContainingFolder();
    void OnConvertAgain();
    void OnCopyPath();
    void OnDetails();

    CResultsModel* m_pModel;
    QMenu* m_pMenu;
    QAction* m_pRowMenu = nullptr;
    CShares m_shares{0.35, 0.35, 0.3};
    bool m_bFitting = false;
    bool m_bFollow = true;
};
