#pragma once

// Every status the uninstaller's programs end with: brevane-uninstall (its root part), its
// user's part brevane-uninstall-user, the child that starts the user's part,
// brevane-record-installation, brevane-judge-way and brevane-install (which ends with 128 plus
// the signal's number where a signal stopped it). Scripts tell the outcomes apart by them, so each has one
// meaning across the programs and the manual page lists them.
namespace ExitStatus {

// Everything of the product was removed; also when the question was answered No, and after
// --help or --version. For the user's part: it served the root part to the end. For the
// record tool: the record was written; for the judge of the way: nobody but root can change it;
// for the installer: the staging may be installed, or was installed whole.
constexpr int Finished = 0;
// The user's part or the record tool could not do its work: the part lost its channel, the
// tool could not write the record; the judge of the way found one another user could change;
// the installer refused the staging, or could not install it whole.
constexpr int Failed = 1;
// An option other than --help and --version, the root part's own mark given by a caller, or
// a program started other than as it is meant to be (the user's part by anyone but the root
// part, the record tool without its arguments).
constexpr int UnknownOption = 2;
// The product is not installed where this uninstaller lies.
constexpr int NotInstalled = 3;
// The uninstall ran, but some of its steps failed, or something of the installation stayed:
// the final message lists them.
constexpr int StepsFailed = 4;
// The installation record could have been written by someone other than root: nothing was
// removed.
constexpr int RecordNotBelieved = 5;
// The child that starts the user's part could not become the user who started the
// uninstaller.
constexpr int CouldNotBecome = 126;
// The child could not hand over its streams, leave root's session or start the part.
constexpr int CouldNotStart = 127;
// The system's "not an administrator" code, kept so scripts can tell it apart (the shell sees
// it modulo 256).
constexpr int MissingRights = 1244;
// No product name was given, or the argument is none: the code -1 (255 to the shell).
constexpr int NoProductName = -1;
// Nobody could be asked (no window can be shown for the question), or the user's part could
// not be started or went before it answered: the code -1, as without a product name. Nothing
// was removed.
constexpr int NobodyAsked = -1;

} // namespace ExitStatus
