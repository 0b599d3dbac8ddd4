#pragma once

#include "ui/CRecordNotes.h"

#include <QAbstractTableModel>

namespace tarvek {
class CRecordList;
}

// The records of the run as a table of source, target and result, each row with what its
// conversion said: in its tool tip, its icon and its details. It reads the records where
// they live and learns of new ones from Refresh.
class CResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum EColumn { kSource, kTarget, kResult, kColumnCount };

    // notes[i] belongs to record i.
    CResultsModel(const tarvek::CRecordList& records, const QList<CRecordNotes>& notes,
                  QObject* pParent = nullptr);

    // Shows the records added since the last call; a shorter list starts the table anew.
    void Refresh();

    // The result, then each message and warning of the row, one a line.
    QString Details(int nRow) const;
    // Neither converted nor shown: its target was not written.
    bool IsFailed(int nRow) const;
    // The C3D file the row stands for: the target it wrote, or the C3D file it showed;
    // empty when it failed.
    QString GetC3dFile(int nRow) const;
    // Stopped by Cancel before it was converted, which is no failure of its own.
    bool IsCancelled(int nRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation eOrientation, int nRole) const override;

private:
    QString Text(int nRow, int nColumn) const;
    CRecordNotes Notes(int nRow) const;

    const tarvek::CRecordList& m_records;
    const QList<CRecordNotes>& m_notes;
    int m_nRows = 0;
};
