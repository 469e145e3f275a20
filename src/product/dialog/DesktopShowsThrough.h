#pragma once

// Whether the transparent parts of a translucent top-level window show the desktop behind
// it on this display: always under Wayland, under X11 only while a compositing manager
// runs, never on the other platforms (offscreen, framebuffers), where they would show
// black or whatever was drawn there before.
bool DesktopShowsThrough();
