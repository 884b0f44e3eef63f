// Detection of the stitch programs for the panel: at start-up, and again when the panel opens
// after their registry has changed.
#pragma once

// Detection of every program, their buttons' faces, pointers and tooltips: what the panel
// shows, not needed before the window has appeared (reading a large hive takes time). Notes
// which registry files it read.
void DetectPrograms();

// As the panel opens: detection again when a registry file the last one read has changed
// since (an installer under Wine saves the prefix's registry some seconds after it ran), so
// that a program installed or removed meanwhile shows as it now is. Without a change only
// the files' status is looked at. Nothing before the first detection.
void DetectProgramsAgainIfChanged();

// MouseDown of picShape(index): a left press on the closed emblem detects again first, then
// the shape's press (ShapeMouseDown).
void ShapePress(int index, int button, int shift, int x, int y);
