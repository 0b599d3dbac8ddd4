#pragma once

#include <QString>

class QSettings;
namespace tarvek {
class CConversionJob;
}

// What the user chose under Options: where targets go and which values they hold. Kept in
// the settings; a request takes a copy, so a change applies to files asked for afterwards.
struct CConversionOptions {
    // Empty: each target beside its recording.
    QString m_strOutputFolder;
    bool m_bCalibrated = false;
    // Each target named after the whole recording name: SAMPLE.WDH gives SAMPLE.WDH.c3d.
    bool m_bKeepExtensions = false;

    void Read(QSettings& settings);
    void Write(QSettings& settings) const;

    // Runs the job on strSource (a full path) with these options; the job's own result.
    bool Convert(tarvek::CConversionJob& job, const QString& strSource) const;
    // Where the C3D file of strSource (a full path) goes.
    std::string GetTarget(const QString& strSource) const;
};
