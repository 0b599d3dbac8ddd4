#pragma once

#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

// Asks the user for the files to convert and for the folder to write to.
class CFileChooser {
public:
    virtual ~CFileChooser() = default;

    // The chosen files in the dialog's order, or nothing when the user cancelled.
    virtual std::optional<QStringList> ChooseFiles(QWidget* pParent) = 0;
    // An existing folder, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strStart) = 0;
};

// The platform's file dialogs: several files at a time, WDQ files first.
class CFileDialogChooser : public CFileChooser {
public:
    std::optional<QStringList> ChooseFiles(QWidget* pParent) override;
    std::optional<QString> ChooseFolder(QWidget* pParent, const QString& strStart) override;

    static void SetUpDialog(QFileDialog& dialog);
};
