// Joins the realm map to the program: the domain screen the shell installs,
// the front-end screens and the idle tick the domain turn asks for, and the
// load screen's return into the domain turn.
#pragma once

void InstallDomainScreen();
