#pragma once

#include "app/Application.h"
#include "core/PictureList.h"
#include "ui/MainWindow.h"
#include "ui/SlideShowWindow.h"

// The slide show over a main window's list, linked to that window as the program links them (no options dialog).
struct LinkedSlideShow
{
    explicit LinkedSlideShow(MainWindow& window) : viewer(&window.pictures()), links(window, &viewer, nullptr) {}

    SlideShowWindow viewer;
    Application links;
};
