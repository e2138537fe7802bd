// Everything the game says: the introduction, the title block, the rooms, the screens and the
// endings. Kept as data so that the line widths can be checked and the screens compared.
#pragma once
#include <array>
#include <string_view>

namespace gh::texts {

using line = std::string_view;

// The introduction: one story broken mid-sentence into lines of 65, 67, 64 and 25 characters.
inline constexpr std::array<line, 4> introduction = {
    "After a long venture, you have at long last reached the lost tomb",
    "of the cursed King Velmund. A curse is said to lie upon this hidden",
    "world, though a great treasure rests within these walls. Are you",
    "brave enough to continue?",
};

// The title block of the turn screen, each line with its indentation.
inline constexpr line title = "                               Gravenhold";
inline constexpr line written_by = "                                 Written by";
inline constexpr line author = "                                 Ada Thornbury";
inline constexpr line year_notice = "                             (c) 2026 Thornbury Games";

inline constexpr line hint = "If you are stuck just type HELP.";
inline constexpr line moves_label = "Moves:";
inline constexpr line prompt = "> ";

// Each room's description; every line fits an 80-column row with room to spare.
inline constexpr std::array<std::array<line, 2>, 20> rooms = {{
    {"You stand at the entrance of an old stone structure, half sunk in the hill.",
     "The smell of death fills the air."},
    {"A vast collection of small stone rooms, with holes cut into every wall.",
     "You wonder how tall the people who built them could have been."},
    {"A cold breeze comes down from the ceiling and brushes the back of your neck,",
     "as if the hand of death itself had marked you."},
    {"A whole world lies hidden here from the living.",
     "You wonder what became of its once mighty people."},
    {"You wonder what awaits you further within the tomb."},
    {"A woman's strange cries drift through the dark, as if she were in mourning."},
    {"The chanting grows louder with every step.", "A strange, sweet smell fills the room."},
    {"Far off in the distance flickers the faint light of a torch, or a candle."},
    {"This is the cleanest room of all: not a speck of dust, not a single bone.",
     "You cannot help but wonder why."},
    {"Long, endless passages lie ahead of you."},
    {"A loud scream echoes down the hallway. Who else is down here?"},
    {"A deadend, great."},
    {"The darkened hallway makes you doubt the whole plan."},
    {"An intense sense of dread washes over you.", "You wonder what lurks ahead in the dark."},
    {"Nothing here but a beaten-up brick wall."},
    {"A foul stench rises from the floor.",
     "Are the rumours about those who entered this place true after all?"},
    {"Something touches your back. You scream, then see it is only a spider."},
    {"The room seems to widen with every step you take, and at its far end",
     "the light at the end of the tunnel is at last in sight."},
    {"You pick a careful way through the room, under the empty eyes of the dead.",
     "Rows of them line the walls, watching."},
    {"The king's crypt. Standing before you like a light in the darkness,",
     "King Velmund rests in a crypt of carved stone."},
}};

// Room 20's last line while the statue still rests there.
inline constexpr line statue_on_crypt = "A gold statue catches your eye. Resting upon his crypt.";

// The compass rose's middle row, in its pieces.
inline constexpr line compass_left_bar = "*---------------------------------* ";
inline constexpr line compass_centre = " + ";
inline constexpr line compass_right_bar = " *------------------------------------*";

inline constexpr line press_any_key = "PRESS ANY KEY...";

inline constexpr line help_heading = "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...";
inline constexpr std::array<line, 7> help = {
    "LOOK                         - CHECK FOR AVAILABLE EXITS",
    "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
    "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
    "USE (OBJECT)                 - USE AN OBJECT",
    "INVENTORY                    - VIEW YOUR INVENTORY",
    "HELP                         - VIEW THIS SCREEN",
    "END                          - END GAME",
};

inline constexpr line inventory_heading = "INVENTORY...";
inline constexpr line inventory_statue = "A heavy gold statue. Made in the image of a God.";
inline constexpr line inventory_map = "An old weathered map given to you by your Father.";

inline constexpr line examine_map = "Just an old cloth map, drawn out by some old timer.";
inline constexpr line examine_statue = "An old gold statue, covered in dust, and cob webs.";
inline constexpr line read_map =
    "Everything is smudged. You can't even make out the markings anymore.";

inline constexpr line take_statue = "You take the statue. But feel a sickness come over you.";

// Returning the statue in the king's crypt: lines of 71, 69 and 42 characters.
inline constexpr std::array<line, 3> good_ending = {
    "You now see the error of your ways: greed and lust would be your death.",
    "You walk away with your life and with your knowledge, for some things",
    "are best left untouched by those who live.",
};

// Carrying it out through the entrance: lines of 69 and 37 characters.
inline constexpr std::array<line, 2> bad_ending = {
    "As you step out into the daylight, you feel the life being drawn from",
    "you. Soon you fall ill and die. Pity.",
};

inline constexpr line thanks = "Thank you for playing!";

inline constexpr line time_out =
    "You must be new at this. Go back and try again. No hard feelings.";

} // namespace gh::texts
