#pragma once

// For a test whose mount (a small full disk, a read-only one) was refused: an ordinary user
// may mount only inside a user namespace of their own, and a process that runs threads, as
// every test program does, cannot enter one. So the test runs again from its start in a child
// of this test program that is the same user in a new user namespace, holding the one
// capability that mounts (file permissions bind it as they bind the user), and the child's
// result, its failures or its skip, becomes this test's. Call it where the mount was refused
// and return from the test.
//
// It skips, saying why, where the system gives the user no namespace of their own, and in
// such a child itself, where a refusal would only start the test again.
void RunAgainInUserNamespace();
