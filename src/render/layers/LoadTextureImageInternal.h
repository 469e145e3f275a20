#pragma once

// How many decodes of a size read from the file's header LoadTextureImage has started in
// this process, so that tests can hold it to refusing a size no texture has from the header
// alone, before a decode allocates it. A file whose reader cannot tell the size beforehand
// (a JPEG of more than 65500 pixels a side, which the decoder refuses as well) is not
// counted: its decoded image is checked instead.
int TextureDecodesOfADeclaredSize();
