// The floor the window libraries cost: a minimal freeglut program that opens a 640 x 400
// window titled "Untitled" and redraws one texture 30 times a second. It shows a line of text
// and echoes typed letters after a "> " drawn with the same 8 x 16 font and colours as the
// game, so that the whole-process measurements can find and read it exactly as they read the
// game's window. The texture is uploaded again only after a key changed its pixels.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/fonts/fonts.h"

namespace {

constexpr int width = 640, height = 400;
uint32_t green = 0, black = 0;

std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
GLuint texture = 0;
bool pixels_changed = true;
int echo_column = 2;

void draw_char(int column, int row, uint8_t character) {
    const uint8_t* glyph = gh::glyph_rows(16, character);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[static_cast<std::size_t>(row * 16 + y) * width + column * 8 + x] =
                glyph[y * 8 + x] ? green : black;
}

void draw_text(int column, int row, const char* text) {
    for (; *text; ++text)
        draw_char(column++, row, static_cast<uint8_t>(*text));
}

void display() {
    glBindTexture(GL_TEXTURE_2D, texture);
    if (pixels_changed) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels.data());
        pixels_changed = false;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glEnd();
    glutSwapBuffers();
}

void tick(int) {
    glutPostRedisplay();
    glutTimerFunc(33, tick, 0);
}

void keyboard(unsigned char key, int, int) {
    if (!std::isalpha(key) || echo_column >= 80) return;
    draw_char(echo_column++, 2, static_cast<uint8_t>(std::toupper(key)));
    pixels_changed = true;
}

} // namespace

int main(int argc, char** argv) {
    gh::init_fonts_and_palettes();
    green = gh::default_palette_256[2];
    black = gh::default_palette_256[0];
    std::fill(pixels.begin(), pixels.end(), black);
    draw_text(0, 0, "Minimal freeglut window.");
    draw_text(0, 2, "> ");

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(width, height);
    glutCreateWindow("Untitled");
    // The one argument, if given, names a file to receive the GL renderer's name.
    if (argc > 1) {
        if (std::FILE* file = std::fopen(argv[1], "w")) {
            std::fprintf(file, "%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            std::fclose(file);
        }
    }

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glEnable(GL_TEXTURE_2D);

    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutTimerFunc(33, tick, 0);
    glutMainLoop(); // a close request ends the process (freeglut's default)
    return 0;
}
