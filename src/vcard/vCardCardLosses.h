#pragma once

// What a written card could not hold of its contact as the grid shows it.
struct vCardCardLosses {
    // Characters the card's encoding lacks, written as "?".
    bool characters = false;
    // A birth date that reads as no date, which the version can state only as a date.
    bool birthday = false;
    // A gender, which only 4.0 holds.
    bool gender = false;
};
