#pragma once

#include <QStringList>
#include <QUrl>

// Where Help's home-page command goes: the address the build was given, or else the README
// installed with the program, at the first of the places that holds one. Empty when
// neither is there.
QUrl FindHomePage(const QString& strAddress, const QStringList& readmePlaces);

// The address the build was given (TARVEK_HOME_PAGE); empty by default.
QString GetHomePageAddress();
// Where an installation puts the README: its documentation folder as seen from the
// program's own folder (beside the program on Windows), then the system's.
QStringList GetReadmePlaces();

// FindHomePage for this program.
QUrl GetHomePage();
