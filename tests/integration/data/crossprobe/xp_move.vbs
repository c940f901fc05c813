on error resume next
Dim g_strTempScript : g_strTempScript = "@SCRIPT@"
Dim g_objFSO : Set g_objFSO = CreateObject("Scripting.FileSystemObject")
Call g_objFSO.DeleteFile(g_strTempScript)
Call Main()
Sub Main
	Dim doc, obj, colObj, count, bMoveMode, bCrossProbe
	Set doc = Application.ActiveDocument
	bMoveMode = True
	if Application.Gui.CommandListener.Id <> 0 and Application.Gui.CommandListener.Id <> 32774 then
		Application.Gui.ProcessKeyPressEvent "Esc"
		Call Scripting.Sleep(100)
	end if
	bCrossProbe = IsCrossProbe()
	if bCrossProbe then
		Call Application.Gui.ProcessCommand("Setup->Cross Probe->Connect")
	end if
	if IsMoveMode then
		Application.Gui.ProcessKeyPressEvent "Esc"
		Call Scripting.Sleep(100)
	end if
	if IsMoveMode then
		Application.Gui.ProcessKeyPressEvent "Esc"
		Call Scripting.Sleep(100)
	end if
	if bMoveMode then
		if Application.Gui.ActiveMode <> 0 then
			Application.Gui.ActiveMode = 0
		end if
	end if
	doc.UnSelectAll
	doc.TransactionStart(0)
	Dim bSelectedComp
	bSelectedComp = false
	Set colObj = doc.Components(0, -1, 4, "U1")
	count = colObj.Count
	if count = 0 then
		count = colObj.Count
	end if
	if count = 1 then
		Set obj = colObj.Item(1)
		if bMoveMode then
			If obj.Placed = False Then
				Call obj.Place(0,0,0,True)
			End If
		end if
		obj.Selected = True
		bSelectedComp = True
	end if
	if bSelectedComp = False Or bMoveMode = False then
	Set obj = doc.FindNet("GND")
	if Not obj Is Nothing then
		obj.Selected = True
	end if
	if bMoveMode = False then
		Set colObj = doc.Components(0, -1, 4, "R5")
		count = colObj.Count
		if count = 1 then
			Set obj = colObj.Item(1)
			Set obj = obj.FindPin("2")
			if Not obj Is Nothing then
				obj.Selected = True
			end if
		end if
	end if
	end if
	if bMoveMode = false then
		Call Application.Gui.ProcessCommand("View->Fit Selected")
	end if
	doc.TransactionEnd
	if bMoveMode then
		Call Application.Gui.ProcessCommand("Edit->Move")
	end if
End Sub
Function IsMoveMode()
	on error resume next
	Err.Clear
	IsMoveMode = False
	Dim docMenuBar, menuEdit, menuChangeLayer, menuMove, menuFixLock, menuLock
	Set docMenuBar = Application.Gui.CommandBars("Document Menu Bar")
	Set menuEdit = docMenuBar.Controls.Item("&Edit")
	Set menuChangeLayer = menuEdit.Controls.Item("C&hange Layer...")
	Set menuMove = menuEdit.Controls.Item("Mo&ve")
	if Err.Number <> 0 then
		Exit Function
	end if
	if menuMove.Checked = 1 then
		IsMoveMode = True
	end if
End Function
Function IsCrossProbe()
	on error resume next
	Err.Clear
	IsCrossProbe = False
	Dim docMenuBar, menuSetup, menuCrossProbe, menuConnect
	Set docMenuBar = Application.Gui.CommandBars("Document Menu Bar")
	Set menuSetup = docMenuBar.Controls.Item("&Setup")
	Set menuCrossProbe = menuSetup.Controls.Item("Cross Pr&obe")
	Set menuConnect = menuCrossProbe.Controls.Item("&Connect")
	if Err.Number <> 0 then
		Exit Function
	end if
	if menuConnect.Checked = 1 then
		IsCrossProbe = True
	end if
End Function
