#pragma once
// The game's content generator: every map, model, texture, picture and sound
// of the game is made here from readable parameters, deterministically (the
// same bytes on every run and every machine: no clock, no C library rand, no
// system fonts). Each part writes its files below the given data folder
// (which has the subfolders maps, models, textures, graphics, sounds).

#include <string>

namespace content {

void generateMaps(const std::string& dataDir);      // maps/
void generateModels(const std::string& dataDir);    // models/*.ASE
void generateTextures(const std::string& dataDir);  // textures/*.bmp
void generateGraphics(const std::string& dataDir);  // graphics/*.bmp
void generateSounds(const std::string& dataDir);    // sounds/*.wav

} // namespace content
