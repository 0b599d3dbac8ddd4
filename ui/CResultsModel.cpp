/*
 * Shows the run's conversion records and their notes as a three-column table of source, target and
 * result. The model keeps references to the record list and the notes list, so both must outlive
 * it, and the notes list may be shorter than the records. Views only see the first m_nRows
 * records, and Refresh is what moves that count. Every cell is read fresh through Text and Notes,
 * and data derives the tool tips, icons and grey text from the result strings.
 */
#include "ui/CResultsModel.h"

#include "engine/CConversionJob.h"
#include "engine/ConversionRecord.h"
#include "merge/CMergeJob.h"
#include "ui/CConversionOutcome.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <algorithm>

CResultsModel::CResultsModel(const tarvek::CRecordList& records, const QList<CRecordNotes>& notes,
                             QObject* pParent)
    : QAbstractTableModel(pParent), m_records(records), m_notes(notes)
{
}

void CResultsModel::Refresh()
{
    const int nRecords = static_cast<int>(m_records.m_records.size());
    // A shorter list, for example 5 rows shown and 0 records after a clear, resets the whole
    // table. A longer one, for example 3 to 5, announces only rows 3 and 4. An equal count does
    // nothing.
    if (nRecords < m_nRows) {
        beginResetModel();
        m_nRows = nRecords;
        endResetModel();
    } else if (nRecords > m_nRows) {
        beginInsertRows(QModelIndex(), m_nRows, nRecords - 1);
        m_nRows = nRecords;
        endInsertRows();
    }
}

QString CResultsModel::Details(int nRow) const
{
    // With no notes the details are just the result text.
    QStringList lines{Text(nRow, kResult)};
    for (const CRecordNote& note : Notes(nRow))
        lines.append(note.m_strText);
    return lines.join(u'\n');
}

bool CResultsModel::IsFailed(int nRow) const
{
    // Any result other than the three success strings counts as failed, an empty result and a
    // cancelled one included.
    const QString strResult = Text(nRow, kResult);
    return strResult != QLatin1String(tarvek::kResultConverted) &&
           strResult != QLatin1String(tarvek::kResultMerged) && strResult != QLatin1String(kResultShown);
}

QString CResultsModel::GetC3dFile(int nRow) const
{
    if (IsFailed(nRow))
        return QString();
    // A shown row stands for its source, because that is the C3D file it displayed; converted and
    // merged rows stand for their target.
    return Text(nRow, Text(nRow, kResult) == QLatin1String(kResultShown) ? kSource : kTarget);
}

bool CResultsModel::IsCancelled(int nRow) const
{
    return Text(nRow, kResult) == QLatin1String(kResultCancelled);
}

int CResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nRows;
}

int CResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CResultsModel::data(const QModelIndex& index, int nRole) const
{
    // Text indexes the record vector unchecked, so rows the views have not yet been told about
    // must answer nothing.
    if (!index.isValid() || index.row() >= m_nRows)
        return QVariant();
    const int nRow = index.row();
    switch (nRole) {
    case Qt::DisplayRole:
        return Text(nRow, index.column());
    case Qt::ToolTipRole: {
        QStringList lines{Text(nRow, index.column())};
        for (const CRecordNote& note : Notes(nRow))
            lines.append(note.m_strText);
        // Drops empty lines, such as an empty target cell, so the tip does not start with a blank
        // line.
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    case Qt::DecorationRole: {
        if (index.column() != kResult)
            return QVariant();
        const CRecordNotes notes = Notes(nRow);
        // This is checked before IsFailed, which also counts cancelled rows, so a cancelled row
        // gets no error icon.
        if (IsCancelled(nRow))
            return QVariant();
        if (IsFailed(nRow))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        if (std::any_of(notes.begin(), notes.end(), [](const CRecordNote& note) { return note.m_bWarning; }))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return QVariant();
    }
    case Qt::ForegroundRole:
        // A failed conversion wrote nothing there.
        if ((index.column() == kTarget && IsFailed(nRow)) || (index.column() == kResult && IsCancelled(nRow)))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CResultsModel::headerData(int nSection, Qt::Orientation eOrientation, int nRole) const
{
    if (eOrientation != Qt::Horizontal || nRole != Qt::DisplayRole)
        return QVariant();
    switch (nSection) {
    case kSource:
        return tr("Source File");
    case kTarget:
        return tr("Target File");
    case kResult:
        return tr("Result");
    default:
        return QVariant();
    }
}

QString CResultsModel::Text(int nRow, int nColumn) const
{
    const tarvek::ConversionRecord& record = m_records.m_records[static_cast<std::size_t>(nRow)];
    switch (nColumn) {
    case kSource:
        return QString::fromStdString(record.m_strSource);
    case kTarget:
        return QString::fromStdString(record.m_strTarget);
    case kResult:
        return QString::fromStdString(record.m_strResult);
    default:
        return QString();
    }
}

CRecordNotes CResultsModel::Notes(int nRow) const
{
    // Returns an empty note list when the row has no entry in the notes.
    return m_notes.value(nRow);
}
