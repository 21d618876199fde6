# The sample cartridge's content writers (the game's texts, town, fields, battle, menu skin, songs,
# Game Boy art and music, world map, saves), for the generator and for the content's own tests,
# which compile them without the generator's main.
set(TAMROK_CARTGEN_CONTENT town.cpp text_sites.cpp skin.cpp glyph_body.cpp songs.cpp gb_art.cpp
    gb_sound.cpp progress.cpp saves.cpp world_map.cpp field_map.cpp field.cpp battle.cpp texts.cpp
    art.cpp)
