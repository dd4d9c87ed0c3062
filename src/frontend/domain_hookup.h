// Joins the realm map to the program: the shell's InitDomainTurn and
// DomainScreenFrame steps, the front-end screens the domain screen opens,
// and the load screen's return into the domain turn.
#pragma once

void InstallDomainScreen();

namespace dv {
void reset_domain_hookup();
}
