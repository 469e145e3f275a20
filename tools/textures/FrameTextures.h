#pragma once

#include <QImage>

// The frames, stains and papers of the frame presets. Each is drawn from arithmetic and a
// fixed seed, so a run reproduces the committed files. Frames are transparent where the
// photo shows; stains and papers are meant for the Multiply and Overlay blends.
namespace FrameTextures {

// Brown rings and splashes of spilled coffee on white (Multiply).
QImage CoffeeStains();
// A cream instant-print border whose inner edge is torn, with one corner peeled away.
QImage PeeledPrint();
// A camera viewfinder: dark surround, rounded window, corner brackets and a centre circle.
QImage Viewfinder();
// Dark negative edges with orange edge printing: frame numbers, arrows and a film name.
QImage FilmCodeEdges();
// A ragged dark border of smudges and blotches.
QImage GrungeEdges();
// Black with a round, slightly soft opening.
QImage Telescope();
// A cream card with an oval, feathered opening and a thin gold line around it.
QImage PortraitOval();
// Grey paper with crossing creases lit from one side (Overlay).
QImage CrumpledPaper();
// A white print border with a scalloped (deckled) inner edge.
QImage ScallopedPrint();
// A charred border: black at the edge, brown and glowing orange towards the picture.
QImage BurntEdges();

} // namespace FrameTextures
