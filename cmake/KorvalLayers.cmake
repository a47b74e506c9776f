# SPDX-License-Identifier: GPL-3.0-or-later
# The layers every folder keeps to, checked on the targets' own link lines when the build is
# configured:
#   plain  links no Qt at all, and only other plain targets (the JCAMP-DX reader and its platform
#          unit, the JCAMP-DX writer of the tests and tools);
#   core   a widget-free core: links Qt Core at most, and only plain targets and other cores;
#   core_test  a test of cores: what a core may link, and Qt Test.
# Every other target is a face and links what it needs (widgets, Qwt, printing, the serial port).
# A dependency that breaks its layer stops the configure step with the chain of links that
# brought it in.

# The Qt modules each layer may link besides the layered targets it may link.
set(KORVAL_LAYER_QT_plain "")
set(KORVAL_LAYER_QT_core Qt5::Core)
set(KORVAL_LAYER_QT_core_test Qt5::Core Qt5::Test)
# The layers of the targets each layer may link.
set(KORVAL_LAYER_TARGETS_plain plain)
set(KORVAL_LAYER_TARGETS_core plain core)
set(KORVAL_LAYER_TARGETS_core_test plain core)
# The rule, as an error says it.
set(KORVAL_LAYER_RULE_plain "a plain target links only plain targets and no Qt")
set(KORVAL_LAYER_RULE_core "a core links only plain targets, other cores and Qt5::Core")
set(KORVAL_LAYER_RULE_core_test "a core test links only plain targets, cores, Qt5::Core and Qt5::Test")

# korval_layer(LAYER TARGET...): puts the targets in a layer.
function(korval_layer layer)
    if(NOT DEFINED KORVAL_LAYER_TARGETS_${layer})
        message(FATAL_ERROR "korval_layer: no layer named ${layer}")
    endif()
    foreach(target IN LISTS ARGN)
        set_property(TARGET ${target} PROPERTY KORVAL_LAYER ${layer})
        set_property(GLOBAL APPEND PROPERTY KORVAL_LAYERED_TARGETS ${target})
    endforeach()
endfunction()

# The items one target links: its own link line and what it hands on to its users, with the
# LINK_ONLY wrappers of private dependencies taken off and the markers of calls made from other
# folders dropped.
function(_korval_link_items target out)
    get_target_property(type ${target} TYPE)
    set(items "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(own ${target} LINK_LIBRARIES)
        if(own)
            list(APPEND items ${own})
        endif()
    endif()
    get_target_property(handed ${target} INTERFACE_LINK_LIBRARIES)
    if(handed)
        list(APPEND items ${handed})
    endif()
    set(result "")
    foreach(item IN LISTS items)
        if(item MATCHES "^::@")
            continue()
        endif()
        if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
            set(item "${CMAKE_MATCH_1}")
        endif()
        list(APPEND result "${item}")
    endforeach()
    list(REMOVE_DUPLICATES result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Follows the links of target (reached through chain) and stops on the first that its layer does
# not allow.
function(_korval_check_links layer target chain)
    _korval_link_items(${target} items)
    foreach(item IN LISTS items)
        set(path "${chain} -> ${item}")
        if(item IN_LIST KORVAL_LAYER_QT_${layer})
            continue()
        endif()
        if(item MATCHES "\\$<")
            message(FATAL_ERROR "Layer check: ${path}: a generator expression the check cannot follow")
        endif()
        if(NOT TARGET ${item})
            message(FATAL_ERROR "Layer check: ${path}: ${KORVAL_LAYER_RULE_${layer}}, "
                "not a library given by name or path")
        endif()
        get_target_property(itemLayer ${item} KORVAL_LAYER)
        if(NOT itemLayer IN_LIST KORVAL_LAYER_TARGETS_${layer})
            message(FATAL_ERROR "Layer check: ${path}: ${KORVAL_LAYER_RULE_${layer}}")
        endif()
        # A cycle of static libraries is followed once round.
        string(FIND " -> ${chain} -> " " -> ${item} -> " seen)
        if(seen EQUAL -1)
            _korval_check_links(${layer} ${item} "${path}")
        endif()
    endforeach()
endfunction()

# Checks every layered target; called once all targets are defined.
function(korval_check_layers)
    get_property(targets GLOBAL PROPERTY KORVAL_LAYERED_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(layer ${target} KORVAL_LAYER)
        _korval_check_links(${layer} ${target} ${target})
    endforeach()
endfunction()
