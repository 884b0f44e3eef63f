// The Load event of the window Main: the whole start-up.
#pragma once

// Runs the start-up on the window Main (which must exist). False when the program must end at
// once (another instance runs): nothing has been touched then.
bool MainLoad();
