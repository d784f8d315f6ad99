#pragma once

#include <QProcessEnvironment>
#include <QString>

// The user's folders by the XDG base directory rules, resolved in this one place.
namespace XdgFolders {

// The user's configuration folder, without a trailing "/": $XDG_CONFIG_HOME when it is an absolute path (a relative
// one is ignored), else $HOME/.config, with the account's home folder when HOME is not an absolute path either.
QString ConfigHome(const QProcessEnvironment& env);

} // namespace XdgFolders
