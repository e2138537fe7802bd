# Who and where the project is: the one place to change it. The program's --version, the
# AppStream metadata, the manual page and the package take these; debian/control and
# debian/changelog name the maintainer too, and scripts/test-package checks they agree.
set(GH_COPYRIGHT_HOLDER "the Gravenhold developers" CACHE STRING
  "Who holds the copyright and wrote the game: --version, the manual's AUTHORS, AppStream")
set(GH_COPYRIGHT_YEARS "2026" CACHE STRING "The copyright line's years")
set(GH_COPYRIGHT "${GH_COPYRIGHT_YEARS} ${GH_COPYRIGHT_HOLDER}")
set(GH_HOMEPAGE_URL "https://gravenhold.example.org" CACHE STRING
  "The project's home page, named by the AppStream metadata and the package")
set(GH_BUGS_URL "https://gravenhold.example.org/issues" CACHE STRING
  "Where players report faults: the manual page's BUGS and the AppStream bug tracker")
# Reverse-DNS of the home page's domain; it names the AppStream component and its file.
set(GH_APPSTREAM_ID "org.example.gravenhold" CACHE STRING "The AppStream component id")
set(GH_PACKAGE_MAINTAINER "Gravenhold developers <gravenhold@example.org>" CACHE STRING
  "The package maintainer, as Debian writes it: name <address>")
