# qed2pcb.tcl: the progress window of the Norvane Allegro import.
#
# The SKILL program writes the progress file, this script's own path with a
# tilde appended: line 1 is the title, line 2 the step, line 3 the progress
# in percent. The file's text is only ever shown, never evaluated; a third
# line that is not a whole number leaves the bar as it is. The window closes
# itself once the file has been missing at more than five polls in a row.

package require Tk

set progressFile "[info script]~"
set missingPolls 0

wm title . "Norvane Translator"
wm resizable . 0 0
set x [expr {([winfo screenwidth .] - 300) / 2}]
set y [expr {([winfo screenheight .] - 90) / 2}]
wm geometry . 300x90+$x+$y
if {[string compare [info tclversion] 8.0] != 0} {
    catch {wm attributes . -topmost 1}
}

label .title -text "Translate to PCB Design..."
label .step -text "Ready"
canvas .bar -width 280 -height 20 -highlightthickness 0 -relief sunken -borderwidth 1
.bar create rectangle 0 0 0 20 -fill navy -outline navy -tags done
pack .title .step .bar -pady 2

proc confirmClose {} {
    set answer [tk_messageBox -type yesno -default no -icon question \
        -title "Norvane Translator" \
        -message "Are you sure you want to close the progress dialog?"]
    if {$answer eq "yes"} {
        exit
    }
}
wm protocol . WM_DELETE_WINDOW confirmClose

proc showProgress {text} {
    set lines [split $text "\n"]
    if {[llength $lines] < 3} {
        return
    }
    .title configure -text [string trimright [lindex $lines 0] "\r"]
    .step configure -text [string trimright [lindex $lines 1] "\r"]
    set percent [string trim [lindex $lines 2]]
    if {[string is integer -strict $percent]} {
        if {$percent < 0} {set percent 0}
        if {$percent > 100} {set percent 100}
        .bar coords done 0 0 [expr {$percent * 2.8}] 20
    }
}

proc poll {} {
    global progressFile missingPolls
    if {![file exists $progressFile]} {
        incr missingPolls
        if {$missingPolls > 5} {
            exit
        }
        after 10 poll
        return
    }
    set missingPolls 0
    if {[catch {open $progressFile r} channel]} {
        after 10 poll
        return
    }
    set text ""
    catch {set text [read $channel]}
    catch {close $channel}
    showProgress $text
    after 50 poll
}

poll
