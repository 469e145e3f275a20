#pragma once

#include <QString>
#include <string>

// Whether this process (root, installing) may write into a place without another user being
// able to change where that leads while it writes: every folder the system passes on the way
// from "/" to it, links followed as the system follows them (FollowedWay), the folders and
// links a link's text leads through among them, is one nobody else can change (TrustedWay), and
// so is the folder the way ends in, or, where the place is not there yet, the folder in which
// it is to be made; in those two even a sticky folder others may write is refused, as another
// user could make an entry there before this process does. Judging before writing is enough
// only so: where another user can change the way, they can change it between the judging and
// any write.
namespace WrittenWay {

// Why another user could change the way to the absolute place, as a sentence that names the
// folder or link at fault; empty when nobody could.
QString Fault(const std::string& place);

} // namespace WrittenWay
