#include "shell/velmont.h"

// Placeholders until the toggles land.
void VelMont::toggleSpectrum(SpectrumId) {}
void VelMont::updatePlotTitle() {}
void VelMont::on_pushButton_5_clicked() {}
void VelMont::on_pushButton_6_clicked() { toggleSpectrum(Solvent); }
void VelMont::on_pushButton_7_clicked() { toggleSpectrum(Ref10); }
void VelMont::on_pushButton_8_clicked() { toggleSpectrum(Unknown); }
void VelMont::on_pushButton_9_clicked() { toggleSpectrum(Ref20); }
void VelMont::on_pushButton_10_clicked() { toggleSpectrum(SolA); }
void VelMont::on_pushButton_11_clicked() { toggleSpectrum(SolB); }
void VelMont::on_pushButton_12_clicked() { toggleSpectrum(SolC); }
void VelMont::on_pushButton_13_clicked() { toggleSpectrum(SolD); }
void VelMont::on_pushButton_4_clicked() { toggleSpectrum(DiffA); }
void VelMont::on_pushButton_14_clicked() { toggleSpectrum(DiffB); }
void VelMont::on_pushButton_19_clicked() { toggleSpectrum(DiffC); }
void VelMont::on_pushButton_20_clicked() { toggleSpectrum(DiffD); }
void VelMont::on_pushButton_16_clicked() { toggleSpectrum(Background); }
void VelMont::on_pushButton_17_clicked() { toggleSpectrum(EmptyCell); }
