#pragma once

#include "ui/CMergeChoice.h"

#include <QStringList>

#include <optional>

class QFileDialog;
class QSettings;
class QWidget;

// Asks the user for the files to convert, for the folder to write to and for the name of
// an export.
class CFileChooser {
public:
    virtual ~CFileChooser() = default;

    // The chosen files (recordings to convert, C3D files to show) in the dialog's order, or
    // nothing when the user cancelled.
    virtual std::optional<QStringList> ChooseFiles(QWidget* pParent) = 0;
    // An existing folder, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strStart) = 0;
    // The name of a CSV file to write, starting with strSuggested, or nothing when the user
    // cancelled.
    virtual std::optional<QString> ChooseCsvFile(QWidget* pParent, const QString& strSuggested) = 0;
    // A trial, recordings and their placing, or nothing when the user cancelled.
    virtual std::optional<CMergeChoice> ChooseMerge(QWidget* /*pParent*/) { return std::nullopt; }
};

// The platform's file dialogs: several files at a time, WDQ files first or the filter the
// user chose last (kept in the settings), C3D files after the recordings. Each opens no
// larger than the screen it is on.
class CFileDialogChooser : public CFileChooser {
public:
    explicit CFileDialogChooser(QSettings& settings);

    std::optional<QStringList> ChooseFiles(QWidget* pParent) override;
    std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strStart) override;
    // A Save dialog for CSV files; a name without an extension gets ".csv".
    std::optional<QString> ChooseCsvFile(QWidget* pParent, const QString& strSuggested) override;
    // The Merge into Trial dialog, its trial and recordings chosen with the Open dialogs.
    std::optional<CMergeChoice> ChooseMerge(QWidget* pParent) override;

    // The Open dialog as ChooseFiles shows it, with strFilter chosen when it is one of its
    // filters.
    static void SetUpDialog(QFileDialog& dialog, const QString& strFilter = QString());
    static void SetUpFolderDialog(QFileDialog& dialog, const QString& strStart);
    static void SetUpCsvDialog(QFileDialog& dialog, const QString& strSuggested);
    // Shrinks the dialog, when needed, to fit the available part of the screen of pParent
    // (or the primary screen), its frame included.
    static void FitToScreen(QFileDialog& dialog, const QWidget* pParent);

private:
    QSettings& m_settings;
};
