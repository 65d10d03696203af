#include "vm/home/HomeSortViewModel.h"

HomeSortViewModel::HomeSortViewModel(QObject *parent) : QObject(parent) {}
