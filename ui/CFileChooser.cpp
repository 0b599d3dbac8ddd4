/*
 * Runs each chooser as a QFileDialog on the stack. Each Choose method configures its dialog
 * through a SetUp helper, shrinks it with FitToScreen and runs it modally, returning nothing when
 * the user cancels. The Open dialog's filter is kept in the settings under one key and selected
 * again next time. ChooseMerge opens the merge dialog and gives it two callbacks: one picks a
 * single trial file, the other reuses ChooseFiles.
 */
#include "ui/CFileChooser.h"

#include "ui/CMergeDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QStyle>

namespace {

const QString kFilterKey = QStringLiteral("Open Dialog/Filter");

} // namespace

CFileDialogChooser::CFileDialogChooser(QSettings& settings) : m_settings(settings) {}

std::optional<QStringList> CFileDialogChooser::ChooseFiles(QWidget* pParent)
{
    QFileDialog dialog(pParent);
    SetUpDialog(dialog, m_settings.value(kFilterKey).toString());
    FitToScreen(dialog, pParent);
    const bool bChosen = dialog.exec() == QDialog::Accepted;
    // Without the details shown, the dialog names a filter without its patterns.
    const QString strShown = dialog.selectedNameFilter();
    // Runs before the cancel check, so a filter changed in a cancelled dialog is still saved. A
    // full filter matches when it equals the shown name or starts with it followed by " (": shown
    // "WDQ Files (*.wdq)" matches "WDQ Files (*.wdq) (*.wdq *.WDQ)".
    for (const QString& strFilter : dialog.nameFilters()) {
        if (strFilter == strShown || strFilter.startsWith(strShown + QStringLiteral(" (")))
            m_settings.setValue(kFilterKey, strFilter);
    }
    if (!bChosen)
        return std::nullopt;
    return dialog.selectedFiles();
}

void CFileDialogChooser::SetUpDialog(QFileDialog& dialog, const QString& strFilter)
{
    dialog.setWindowTitle(QFileDialog::tr("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The user sees the first parenthesis of each name; the last one holds the patterns.
    // Upper-case names count too, and "all files" includes names without a dot.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The recorder also writes its format under two other names.
    dialog.setNameFilters(
        {QStringLiteral("WDQ Files (*.wdq) (*.wdq *.WDQ)"),
         QStringLiteral("All Recordings (*.wdq *.wdh *.whc) (*.wdq *.wdh *.whc *.WDQ *.WDH *.WHC)"),
         QStringLiteral("C3D Files (*.c3d) (*.c3d *.C3D)"), QStringLiteral("All Files (*.*) (*)")});
    // When the saved filter is empty or no longer in the list, the first filter is selected.
    dialog.selectNameFilter(dialog.nameFilters().contains(strFilter) ? strFilter
                                                                     : dialog.nameFilters().constFirst());
}

void CFileDialogChooser::SetUpFolderDialog(QFileDialog& dialog, const QString& strStart)
{
    dialog.setWindowTitle(QFileDialog::tr("Output Folder"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(strStart);
}

std::optional<QString> CFileDialogChooser::ChooseFolder(QWidget* pParent, const QString& strStart)
{
    QFileDialog dialog(pParent);
    SetUpFolderDialog(dialog, strStart);
    FitToScreen(dialog, pParent);
    // An accepted dialog with no selection also counts as cancelled; only the first selected path
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void CFileDialogChooser::SetUpCsvDialog(QFileDialog& dialog, const QString& strSuggested)
{
    dialog.setWindowTitle(QFileDialog::tr("Export CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The suggestion is split, so the dialog starts in its folder with its file name already typed
    // in.
    dialog.setDirectory(QFileInfo(strSuggested).absolutePath());
    dialog.selectFile(QFileInfo(strSuggested).fileName());
}

std::optional<QString> CFileDialogChooser::ChooseCsvFile(QWidget* pParent, const QString& strSuggested)
{
    QFileDialog dialog(pParent);
    SetUpCsvDialog(dialog, strSuggested);
    FitToScreen(dialog, pParent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<CMergeChoice> CFileDialogChooser::ChooseMerge(QWidget* pParent)
{
    // The trial is a single existing file with C3D or all-files filters, and this choice of filter
    // is not saved.
    const auto chooseTrial = [](QWidget* pDialogParent) -> std::optional<QString> {
        QFileDialog dialog(pDialogParent);
        dialog.setWindowTitle(QFileDialog::tr("Trial"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(
            {QStringLiteral("C3D Files (*.c3d) (*.c3d *.C3D)"), QStringLiteral("All Files (*.*) (*)")});
        FitToScreen(dialog, pDialogParent);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    // The second callback goes through ChooseFiles, so the recordings are picked with the same
    // Open dialog and its saved filter.
    CMergeDlg dialog(
        chooseTrial, [this](QWidget* pDialogParent) { return ChooseFiles(pDialogParent); }, pParent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}

void CFileDialogChooser::FitToScreen(QFileDialog& dialog, const QWidget* pParent)
{
    // Uses the primary screen when there is no parent; when no screen is found, the dialog keeps
    // its size.
    const QScreen* pScreen = pParent ? pParent->screen() : QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    // The frame is the window manager's and unknown before the dialog shows; a title bar
    // of two lines and a border of a few pixels is what most draw.
    const int nTitle = 2 * dialog.fontMetrics().height();
    const int nBorder = dialog.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 4;
    // For example, an available 1920×1040 area, a frame width of 2 (border 8) and a font height of
    // 16 leaves 1904×992.
    const QSize szRoom = pScreen->availableGeometry().size() - QSize(2 * nBorder, nTitle + 2 * nBorder);
    if (dialog.layout())
        dialog.layout()->activate();
    const QSize szWanted = dialog.size().expandedTo(dialog.sizeHint());
    // Grows the dialog to its hint and caps it at the room left, but never below its minimum size
    // hint, which wins on a screen too small.
    dialog.resize(szWanted.boundedTo(szRoom).expandedTo(dialog.minimumSizeHint()));
}
