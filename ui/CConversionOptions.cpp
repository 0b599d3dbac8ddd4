/*
 * Stores the Options choices in QSettings under fixed keys and turns them into a target path or
 * job settings for one source. Both GetTarget and Convert put the target beside the recording when
 * the output folder is empty, and otherwise build it inside that folder after converting it to
 * native separators. Convert sets the job's calibrated and naming flags before opening the
 * document, so the job sees them for the whole conversion.
 */
#include "ui/CConversionOptions.h"

#include "engine/CConversionJob.h"

#include <QDir>
#include <QSettings>

namespace {

const QString kOutputFolder = QStringLiteral("Options/OutputFolder");
const QString kCalibrated = QStringLiteral("Options/CalibratedValues");
const QString kKeepExtensions = QStringLiteral("Options/KeepExtensions");

} // namespace

void CConversionOptions::Read(QSettings& settings)
{
    m_strOutputFolder = settings.value(kOutputFolder).toString();
    // Missing keys read as false, and a missing folder reads as an empty string, which means
    // targets beside their recordings.
    m_bCalibrated = settings.value(kCalibrated, false).toBool();
    m_bKeepExtensions = settings.value(kKeepExtensions, false).toBool();
}

void CConversionOptions::Write(QSettings& settings) const
{
    settings.setValue(kOutputFolder, m_strOutputFolder);
    settings.setValue(kCalibrated, m_bCalibrated);
    settings.setValue(kKeepExtensions, m_bKeepExtensions);
}

std::string CConversionOptions::GetTarget(const QString& strSource) const
{
    const std::string strPath = strSource.toStdString();
    if (m_strOutputFolder.isEmpty())
        return tarvek::MakeTargetPath(strPath);
    return tarvek::MakeTargetPathIn(QDir::toNativeSeparators(m_strOutputFolder).toStdString(), strPath);
}

bool CConversionOptions::Convert(tarvek::CConversionJob& job, const QString& strSource) const
{
    job.m_bCalibrated = m_bCalibrated;
    job.m_eNaming =
        m_bKeepExtensions ? tarvek::ETargetNaming::KeepExtension : tarvek::ETargetNaming::ReplaceExtension;
    const std::string strPath = strSource.toStdString();
    if (m_strOutputFolder.isEmpty())
        return job.OnOpenDocument(strPath);
    // The naming rule is passed here so that a target built inside the folder also follows the
    // keep or replace extension choice.
    return job.OnOpenDocument(
        strPath, tarvek::MakeTargetPathIn(QDir::toNativeSeparators(m_strOutputFolder).toStdString(), strPath,
                                          job.m_eNaming));
}
