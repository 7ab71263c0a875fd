# Writes OUTPUT: a JavaScript library whose "text" is the open-source notices shown
# in the legal window, made from the licence files listed in NoticeSources.cmake.
# Run as: cmake -DOUTPUT=<file> -P MakeNotices.cmake
include(${CMAKE_CURRENT_LIST_DIR}/NoticeSources.cmake)

set(RULE "========================================================================")

function(append_file path)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Licence file ${path} is missing; install the package that ships it.")
    endif()
    file(READ "${path}" content)
    string(APPEND notices "${content}\n")
    set(notices "${notices}" PARENT_SCOPE)
endfunction()

function(append_component entry)
    string(REGEX MATCH "^[^|]*" name "${entry}")
    string(REGEX REPLACE "^[^|]*\\|" "" path "${entry}")
    string(APPEND notices "--- ${name} ---\n\n")
    append_file("${path}")
    set(notices "${notices}" PARENT_SCOPE)
endfunction()

set(notices "Qt 5.15 (Qt Core, GUI, Network, QML, Quick, Quick Controls 2, Quick Dialogs \
and Quick Layouts)\nCopyright (C) The Qt Company Ltd. and other contributors.\nUsed under \
the GNU Lesser General Public License version 3, reproduced below together with the GNU \
General Public License version 3 to which it refers.\n\n")
foreach(path ${NOTICE_QT_TEXTS})
    append_file("${path}")
    string(APPEND notices "\n")
endforeach()

string(APPEND notices "${RULE}\n\nICU 72\nUsed under the ICU licence (an MIT-style licence) \
stated in its copyright notice below.\n\n")
append_component("${NOTICE_ICU}")

string(APPEND notices "\n${RULE}\n\nOpenSSL 3, Apache Lucene 8, Apache PDFBox 2, Apache \
FontBox 2, Apache POI 4, Apache XMLBeans 4, Apache Commons Collections 4, Compress, Codec, \
Math 3 and Logging, Gson 2\nUsed under the Apache License, Version 2.0, reproduced after \
the copyright notices of the components. Files named in a notice under another licence \
carry that licence.\n\n")
foreach(entry ${NOTICE_APACHE_COMPONENTS})
    append_component("${entry}")
    string(APPEND notices "\n")
endforeach()
string(APPEND notices "--- Apache License, Version 2.0 ---\n\n")
append_file("${NOTICE_APACHE_TEXT}")

string(APPEND notices "\n${RULE}\n\ncurvesapi 1\nUsed under the BSD 3-clause licence \
stated in its copyright notice below; the one file it names under the Apache License, \
Version 2.0 carries that licence, reproduced above.\n\n")
append_component("${NOTICE_CURVESAPI}")

string(APPEND notices "\n${RULE}\n\nThe document search runs on the Java runtime installed \
on this computer (such as OpenJDK). It is not part of this product and comes with its own \
licence, the GNU General Public License version 2 with the Classpath exception.\n")

# As one JavaScript string literal.
string(REPLACE "\\" "\\\\" notices "${notices}")
string(REPLACE "\"" "\\\"" notices "${notices}")
string(REPLACE "\r" "\\r" notices "${notices}")
string(REPLACE "\n" "\\n" notices "${notices}")
file(WRITE "${OUTPUT}" ".pragma library\nvar text = \"${notices}\";\n")
