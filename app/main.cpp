// Gravenhold: the entry point only.
#include "game/game_main.h"
#include "runtime/startup/runtime_main.h"

int main(int argc, char** argv) {
    return gh::runtime_main(argc, argv, gh::game_main);
}
