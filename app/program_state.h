// One entry point that puts every module's state back to how a fresh process starts.
#pragma once

void ResetProgramState();
