# --- opening part ---
# vorlix for tcsh, which has no functions: an alias named @CMD@ (init's --cmd
# names it), its completion and the hook that records visits, an alias run
# at every change of directory (cwdcmd). The program is called by its
# absolute path. tcsh opens no descriptor past 2, so the program, told it
# runs in tcsh, hands the destination back on its standard output, which
# the alias captures, and writes what it would print there to standard
# error. Only a lookup that ends on the marker changes directory.
# `vorlix init tcsh` prints this without its comments, for eval, which
# reads its text as one line; so every command ends with ; and there are
# no blocks. tcsh gives no way past an alias named like a builtin (a quoted
# word is looked up as a program): the glue's own (set, if, cd...) stay the
# user's to take over.
# --- end of part ---

# --- function part ---
# The words typed (\!*, quotes and all) are read into a list. The
# program's command line is a variable's text: tcsh reads it afresh in
# the substitution, where $__vorlix_args:q gives each word as it was meant
# (in the substitution's own quotes, the words would be read again as
# code), one for each name --cmd gives; the program's path is a variable
# of its own for the same reason. The previous directory for vorlix - is
# tcsh's owd, set for the program alone. The captured output is a word a
# line, two padding words after it: the directory and the marker. The alias
# ends on the program's status, given back by a subshell's exit (tcsh has
# no builtin that fails on demand). Its steps are aliases of their own,
# each line short.
set __vorlix_program = @VORLIX@;
set __vorlix_run_@CMD@ = 'if ( $?owd ) setenv OLDPWD $owd:q; $__vorlix_program:q --from-glue=tcsh@JUMP@ $__vorlix_args:q';
alias @CMD@ 'set __vorlix_args = ( \!* ); set __vorlix_out = ( "`$__vorlix_run_@CMD@`" "" "" ); set __vorlix_status = $status; __vorlix_go; __vorlix_end';
alias __vorlix_go 'if ( $__vorlix_status == 0 && $#__vorlix_out == 4 && "$__vorlix_out[2]" == vorlix-cd ) cd $__vorlix_out[1]:q';
alias __vorlix_end 'if ( $#__vorlix_out == 4 && "$cwd" != "$__vorlix_out[1]" ) set __vorlix_status = 1; unset __vorlix_args __vorlix_out; set __vorlix_status = "`exit $__vorlix_status`"';

# The visit, unless VORLIX_NO_VISITS is 1 (printenv, a builtin, reads it
# whether set or not); quiet once the program is gone, as a session may
# outlive it.
alias __vorlix_hook 'if ( "`printenv VORLIX_NO_VISITS`" != 1 && -x $__vorlix_program:q ) $__vorlix_program:q --visit >& /dev/null';

# The hook goes first, once, before a cwdcmd of the user's own.
if ( "`alias cwdcmd`" == "" ) alias cwdcmd __vorlix_hook;
if ( "`alias cwdcmd`" !~ *__vorlix_hook* ) alias cwdcmd "__vorlix_hook; `alias cwdcmd`";
# --- end of part ---

# --- completion part ---
# Completion hands the program the words after the command, the last the
# one being completed (empty after a blank), through an alias: its text is
# read as commands, where the substitution of a variable's would not be.
# tcsh then keeps the names that start with what was typed. Each helper
# alias is run as a command of its own: tcsh expands no alias in the
# command of a one-line if.
alias __vorlix_complete 'set __vorlix_w = ( $COMMAND_LINE:x ); __vorlix_offer_blank; __vorlix_offer';
alias __vorlix_offer_blank 'if ( "$COMMAND_LINE" =~ "* " ) $__vorlix_program:q --complete $__vorlix_w[2-]:q ""';
alias __vorlix_offer 'if ( "$COMMAND_LINE" !~ "* " ) $__vorlix_program:q --complete $__vorlix_w[2-]:q; unset __vorlix_w';
complete @CMD@ 'p@*@`__vorlix_complete`@';
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
alias @CMD@i '@CMD@ --always-list \!*';
complete @CMD@i 'p@*@`__vorlix_complete`@';
# --- end of part ---
