// tarvek: the desktop program. Named recordings are converted and the program ends;
// without a file, or with a C3D file among them, the main window opens.

#include "ui/AppIcons.h"
#include "ui/CTarvekApp.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>

namespace {

// Status for an option the parser rejects, as kUsage describes it.
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: tarvek [--calibrated] [FILE...]\n"
    "\n"
    "Without a file, opens the window. With files, converts each WDQ recording to a C3D\n"
    "file of the same name, in the order given, and ends; a failure is shown in a message\n"
    "box. The targets go where the window's Options say: beside each recording by default.\n"
    "With a C3D file among them, opens the window instead, shows the C3D files in it and\n"
    "converts the recordings there.\n"
    "\n"
    "  --calibrated  write calibrated values instead of raw counts, whatever the Options say\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when any was not, 2 for a usage error;\n"
    "after the window, 0.\n";

// TARVEK_VERSION is joined to the text by literal concatenation, so the build has to define it as
// a string literal.
const char* const kVersion = "tarvek " TARVEK_VERSION "\n"
                             "Copyright (C) 2026 Tarvek developers\n"
                             "License MIT.\n"
                             "This is free software: you are free to change and redistribute it.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n";

// Answered before the window system is asked for, so that they work in any terminal.
bool AnswerInfoOption(int argc, char* argv[])
{
    // The scan stops at "--", so a file named "--help" after it is taken as a file and not
    // answered.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kVersion, stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before QApplication exists, so help and version print without any display to
    // connect to.
    if (AnswerInfoOption(argc, argv))
        return 0;

    QApplication application(argc, argv);
    // The names are set before anything reads settings, because QSettings uses the organization
    // and application names to place its storage.
    QApplication::setOrganizationName(QStringLiteral("Brenic"));
    QApplication::setApplicationName(QStringLiteral("Tarvek"));
    QApplication::setApplicationVersion(QStringLiteral(TARVEK_VERSION));
    QApplication::setWindowIcon(LoadAppIcon());

    QCommandLineParser parser;
    const QCommandLineOption calibrated(QStringLiteral("calibrated"));
    parser.addOption(calibrated);
    // Any option but --calibrated fails here, and the error goes to stderr followed by the usage
    // text.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "tarvek: %s\n%s", qPrintable(parser.errorText()), kUsage);
        return kExitUsage;
    }

    CTarvekApp app;
    // When InitInstance declines to go on to the window, no event loop runs and ExitInstance alone
    // gives the exit status.
    if (!app.InitInstance(parser.positionalArguments(), parser.isSet(calibrated)))
        return app.ExitInstance();
    const int nResult = QApplication::exec();
    const int nExit = app.ExitInstance();
    // A nonzero status from the event loop wins; otherwise the status ExitInstance reports is
    // returned.
    return nResult != 0 ? nResult : nExit;
}
