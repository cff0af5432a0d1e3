# The QR scan tool joins the program; the QR decoder library is linked by import.
target_sources(vidlomo_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qr_scan.cpp)
target_link_libraries(vidlomo_core PUBLIC decodeqr_import comdlg32)
