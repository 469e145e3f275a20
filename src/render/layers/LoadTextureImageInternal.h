#pragma once

// How many decodes of a size read from the file's header LoadTextureImage has started in
// this process, so that tests can hold it to refusing a size no texture has from the header
// alone, before a decode allocates it.
int TextureDecodesOfADeclaredSize();
