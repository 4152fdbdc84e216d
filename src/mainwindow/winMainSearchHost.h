#pragma once

class SearchWindowHost;

// The main window as search windows see it: the grid on show, the undo list, the status text
// with notification, the Undo and Redo commands and the window to float over, each looked up
// on the one main window at every call. The object lives for the whole run, so windows opened
// over it never outlive it.
//
//     winSearchAndReplace::open(winMainSearchHost());
SearchWindowHost& winMainSearchHost();
