#pragma once

#include <QByteArray>

#include "support/FakeProgramOnPath.h"

// Stand-ins for the desktop's xdg-utils helpers that refuse what the installed scripts
// refuse, with the same exit codes, before answering with the code a test chose (the
// helpers answer 3 when no program for the address or the mail is installed, 4 when that
// program failed).

// xdg-open takes exactly one address or path and no option (1); a local file that does
// not exist is 2.
inline const QByteArray XdgOpenArgumentChecks = R"sh(
[ $# -eq 1 ] && [ -n "$1" ] || exit 1
case "$1" in -*) exit 1 ;; esac
case "$1" in
  file:///*)
    path=${1#file://}
    path=${path%%#*}
    path=$(/usr/bin/printf "$(echo "$path" | sed -e 's/?.*$//' -e 's@%\([a-f0-9A-F]\{2\}\)@\\x\1@g')")
    [ -e "$path" ] || exit 2 ;;
  *:*) ;;
  *) [ -e "$1" ] || exit 2 ;;
esac
)sh";

// xdg-email: every option but --utf8 needs a value that is not empty, an attachment must be
// an existing file (2), and anything else than an option, a mailto: address or an e-mail
// address is refused (1).
inline const QByteArray XdgEmailArgumentChecks = R"sh(
while [ $# -gt 0 ]; do
  parm="$1"
  shift
  case "$parm" in
    --utf8) ;;
    --to|--cc|--bcc|--subject|--body) [ -n "$1" ] || exit 1; shift ;;
    --attach) [ -n "$1" ] || exit 1; [ -f "$1" ] || exit 2; shift ;;
    -*) exit 1 ;;
    mailto:*|*@*) ;;
    *) exit 1 ;;
  esac
done
)sh";

class FakeXdgOpen : public FakeProgramOnPath
{
public:
    FakeXdgOpen() : FakeProgramOnPath(QStringLiteral("xdg-open"), XdgOpenArgumentChecks) {}
};

class FakeXdgEmail : public FakeProgramOnPath
{
public:
    FakeXdgEmail() : FakeProgramOnPath(QStringLiteral("xdg-email"), XdgEmailArgumentChecks) {}
};
